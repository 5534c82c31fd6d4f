#pragma once
// The level controllers: one per level scene, named after it. They run a
// level from its creation to the completion popup: hint, target marker, goal
// watching and the goal ring ("Radial", "RadialNumber"), then the popups of
// the level screen (pause, completion, game over) and the way out.
//
// One mechanism in LevelController; each level's differences are a row of
// data (LevelRow) that the concrete class hands to it.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ty {
class Image;
class Text;
}  // namespace ty

// A drive controller to brake: the object it sits on and its registered type.
struct LevelBrake {
  const char* object;
  const char* type;
};

enum class LevelGoal {
  None,        // the drop-zone shadow drives the ring
  Distance3D,  // subject near "Spot", depth included
  Distance2D,  // subject near "Spot" in the plane
  ChildCount,  // an object has exactly a number of children
};

// Where the first frame reports the level's start.
enum class StartReport { First, AfterExtras, AfterPopupHidden, AfterMarkerColour };

enum class PopupGameOver { None, Brake, FailEvent };

class LevelController;

struct LevelRow {
  const char* name;  // the scene name, also the analytics category
  int score;
  int world;
  bool banner = false;
  StartReport startReport = StartReport::AfterPopupHidden;
  void (*firstFrameExtras)(LevelController&) = nullptr;  // before anything else
  bool orientation = true;
  bool marker = true;
  LevelGoal goal = LevelGoal::Distance2D;
  const char* subject = nullptr;      // distance goals
  const char* countObject = nullptr;  // child-count goals
  int count = 0;
  bool drains = true;
  bool logDistance = false;
  bool fireStep = false;
  void (*completionExtras)(LevelController&) = nullptr;
  bool logNext = true;
  // Popup.
  std::vector<LevelBrake> brakes;
  bool brakeLast = false;  // after the popup has been set up instead of first
  bool stopDrillingFirst = false;
  bool completeHidesUi = true;
  bool completeHidesControls = false;
  bool asdLog = true;
  bool storesWorld2 = false;
  bool nextLogsFirst = false;
  bool nextSceneLog = false;
  bool resumeLogs = true;
  bool resumeNeedsControls = false;  // UiBtns come back only with a live control panel
  const char* replayEvent = "ReplayBtn";
  PopupGameOver gameOver = PopupGameOver::None;
  std::vector<LevelBrake> gameOverBrakes;
};

// All rows, in level order.
const std::vector<LevelRow>& LevelRows();
const LevelRow* FindLevelRow(const std::string& name);

class LevelController : public ty::Component {
  TY_COMPONENT(LevelController, ty::Component)
 public:
  ty::Ref<ty::GameObject> UiBtns;
  ty::Ref<ty::GameObject> FinalPopup;

  const LevelRow& row() const { return *row_; }

  void Awake() override;
  void Start() override;
  void Update() override;

  void PopupBtn();
  ty::Sequence PopupShow();

  void FinalBoxShow();
  void PausedBtn();
  void CrossBtn();
  void NextSceneBtn();
  void BackBtn();
  void ReplayBtn();
  void GameOver();

  // The driving buttons' panel (TruckBtn, or ContollBtns in "World1Level3").
  virtual ty::Ref<ty::GameObject>& Controls() = 0;
  // The goal is being watched.
  virtual bool& Watching() = 0;

  // The named active object; one error line the first time it is missing.
  ty::GameObject* Named(const std::string& name);
  template <class T>
  T* NamedComponent(const std::string& name) {
    ty::GameObject* g = Named(name);
    if (!g) return nullptr;
    T* c = g->GetComponent<T>();
    if (!c) Missing(name + " has no " + T::StaticType().name);
    return c;
  }
  void Brake(const LevelBrake& brake);
  void StopParticles(const std::string& name);
  void StopSteamSprays();

 protected:
  explicit LevelController(const LevelRow& row) : row_(&row) {}

 private:
  void Missing(const std::string& what);
  void ReportStart();
  void SetUpMarker(bool reportAfterColour);
  void TweenHint(bool show);
  void GoalStep();
  void Fill();
  void Drain();
  void ShowNumber();
  void Complete();
  void FireStep();
  void Celebrate();
  void RecordProgress();
  void SetPicture(const std::string& object, const char* path);
  void PlaySound(const std::string& name, bool restart);
  void StopSound(const std::string& name);
  void SetShown(ty::Ref<ty::GameObject>& panel, bool shown);

  const LevelRow* row_;
  std::set<std::string> reported_;
};

// Levels whose goal is watched through the controller's own field. Not a
// registered type of its own: the level classes register its fields.
class DriveLevelController : public LevelController {
 public:
  bool FinalDestination = false;
  ty::Ref<ty::GameObject> TruckBtn;

  ty::Ref<ty::GameObject>& Controls() override { return TruckBtn; }
  bool& Watching() override { return FinalDestination; }

 protected:
  using LevelController::LevelController;
};

// Those that also carry the (unread) ring reference.
class RadialLevelController : public DriveLevelController {
 public:
  ty::Ref<ty::GameObject> Radial;

 protected:
  using DriveLevelController::DriveLevelController;
};

class World1Level1 : public RadialLevelController {
  TY_COMPONENT(World1Level1, RadialLevelController)
 public:
  World1Level1();
};

class World1Level2 : public RadialLevelController {
  TY_COMPONENT(World1Level2, RadialLevelController)
 public:
  World1Level2();
};

class World1Level3 : public LevelController {
  TY_COMPONENT(World1Level3, LevelController)
 public:
  World1Level3();
  // The goal of the level is still watched (cleared by the drop-zone shadow).
  static inline bool FinalDestination = false;
  float distance = 0;
  ty::Ref<ty::GameObject> ContollBtns;

  ty::Ref<ty::GameObject>& Controls() override { return ContollBtns; }
  bool& Watching() override { return FinalDestination; }
};

class World1Level4 : public RadialLevelController {
  TY_COMPONENT(World1Level4, RadialLevelController)
 public:
  World1Level4();
  static inline bool Fire1 = false;
  static inline bool Fire2 = false;
  static inline bool FireAll = false;
};

class World1Level5 : public DriveLevelController {
  TY_COMPONENT(World1Level5, DriveLevelController)
 public:
  World1Level5();
};

class World2Level1 : public DriveLevelController {
  TY_COMPONENT(World2Level1, DriveLevelController)
 public:
  World2Level1();
};

class World2Level2 : public DriveLevelController {
  TY_COMPONENT(World2Level2, DriveLevelController)
 public:
  World2Level2();
  // The drill runs, so stones may break.
  static inline bool StoneAl = false;
  void Drilling();
  void DrillingStop();
};

class World2Level3 : public DriveLevelController {
  TY_COMPONENT(World2Level3, DriveLevelController)
 public:
  World2Level3();
};

class World2Level4 : public DriveLevelController {
  TY_COMPONENT(World2Level4, DriveLevelController)
 public:
  World2Level4();
};

class World2Level5 : public DriveLevelController {
  TY_COMPONENT(World2Level5, DriveLevelController)
 public:
  World2Level5();
};

// Carried by some level scenes; does nothing.
class World1Level : public ty::Component {
  TY_COMPONENT(World1Level, ty::Component)
};
