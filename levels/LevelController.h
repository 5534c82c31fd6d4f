#pragma once
// The level controllers: one per level scene, named after it. They run a
// level from its creation to the completion popup: hint, target marker, goal
// watching and the goal ring ("Radial", "RadialNumber"), then the popups of
// the level screen (pause, completion, game over) and the way out.
//
// One mechanism in LevelController; each level class is a row of the table
// in LevelController.cpp, its own steps and operations included.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Family.h"
#include "engine/core/StructureCache.h"

namespace ty {
class Image;
class Text;
}  // namespace ty
struct GoalRing;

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

// The panels the completion popup hides.
enum class PopupHides { Nothing, UiBtns, UiAndControls };

// Whether something happens first or last among its neighbours.
enum class When { First, Last };

class LevelController;

// A level's own step, run at the moment its row names.
using LevelStep = void (*)(LevelController&);

struct LevelRow {
  const char* name;  // the scene name, also the analytics category
  int score;
  int world;
  // The panel of driving buttons: its field name, and the goal flag read
  // from a class-level field instead of the controller's own.
  const char* controlsField = "TruckBtn";
  bool ringField = false;  // the scene sets the (unread) "Radial" reference
  bool* watchedFlag = nullptr;
  // First frame.
  StartReport startReport = StartReport::AfterPopupHidden;
  std::vector<LevelStep> onFirstFrame = {};  // before anything else
  bool banner = false;
  bool orientation = true;
  bool marker = true;
  // Goal.
  LevelGoal goal = LevelGoal::Distance2D;
  const char* subject = nullptr;      // distance goals
  const char* countObject = nullptr;  // child-count goals
  int count = 0;
  std::vector<LevelStep> eachFrame = {};  // before the goal is checked
  bool drains = true;
  bool logDistance = false;
  std::vector<LevelStep> onGoalMet = {};
  bool logNext = true;
  // Completion popup.
  std::vector<LevelStep> onPopup = {};  // before anything else
  std::vector<LevelBrake> brakes = {};
  When brakesWhen = When::First;
  PopupHides completionHides = PopupHides::UiBtns;
  bool asdLog = true;
  bool storesWorld2 = false;
  When nextEventWhen = When::Last;  // against setting the world number
  bool nextSceneLog = false;
  bool resumeLogs = true;
  bool resumeNeedsControls = false;  // UiBtns come back only with a live control panel
  const char* replayEvent = "ReplayBtn";
  // Game over (bound through an operation).
  std::vector<LevelBrake> gameOverBrakes = {};
  bool gameOverFailEvent = false;
  // Operations the level's scene binds besides the shared ones.
  std::vector<ty::FamilyOperation<LevelController>> operations = {};
};

class LevelController : public ty::Component {
  TY_COMPONENT(LevelController, ty::Component)
 public:
  using Row = LevelRow;
  ~LevelController() override = 0;  // only the level classes are made

  ty::Ref<ty::GameObject> UiBtns;
  ty::Ref<ty::GameObject> FinalPopup;
  ty::Ref<ty::GameObject> Radial;  // registered where the row says
  bool FinalDestination = false;   // the goal is watched (unless the row names a flag)

  const Row& row() const { return *row_; }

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

  // The driving buttons' panel (the row's controls field).
  ty::Ref<ty::GameObject>& Controls() { return controls_; }
  // The goal is being watched.
  bool& Watching() { return each_.watchedFlag ? *each_.watchedFlag : FinalDestination; }

  // The named active object; one error line the first time it is missing.
  ty::GameObject* Named(std::string_view name);
  template <class T>
  T* NamedComponent(std::string_view name) {
    return ComponentOf<T>(Named(name), name);
  }
  void Brake(const LevelBrake& brake);
  void StopParticles(const std::string& name);
  void StopSteamSprays();

  template <class T>
  static void RegisterRow(ty::TypeBuilder<T>& t, const Row& row);

 protected:
  explicit LevelController(const Row& row);

 private:
  ty::GameObject* Named(ty::FoundObject& found) {
    ty::GameObject* g = found.Get();
    if (!g) MissingObject(found.name());
    return g;
  }
  template <class T>
  T* ComponentOf(ty::GameObject* g, std::string_view name) {
    if (!g) return nullptr;
    T* c = g->GetComponent<T>();
    if (!c) Missing(std::string(name) + " has no " + T::StaticType().name);
    return c;
  }
  // ComponentOf for a name asked for every frame: the component kept.
  template <class T>
  T* ComponentOf(ty::FoundComponent<T>& kept, ty::FoundObject& found) {
    ty::GameObject* g = Named(found);
    T* c = kept.Of(g);
    if (g && !c) Missing(found.name() + " has no " + T::StaticType().name);
    return c;
  }
  [[gnu::noinline]] void MissingObject(const std::string& name);
  void Missing(const std::string& what);
  void ReportStart();
  void SetUpMarker(bool reportAfterColour);
  void TweenHint(bool show);
  void GoalStep();
  GoalRing Ring();
  void Fill();
  void Drain();
  void ShowNumber();
  void Complete();
  void Celebrate();
  void RecordProgress();
  void SetPicture(const std::string& object, const char* path);
  void PlaySound(const std::string& name, bool restart);
  void StopSound(const std::string& name);
  void SetShown(ty::Ref<ty::GameObject>& panel, bool shown);

  const Row* row_;
  // What every frame reads of the row, kept beside it: the row spans
  // several cache lines.
  struct EachFrame {
    bool* watchedFlag;
    int count;
    LevelGoal goal;
    bool orientation, steps, drains, logDistance;
  };
  const EachFrame each_;
  ty::Ref<ty::GameObject> controls_;
  std::set<std::string> reported_;
  ty::FoundByName found_;
  // Looked up every frame: the goal's object, the target spot, the ring.
  ty::FoundObject goalObject_, spot_{"Spot"}, ring_{"Radial"}, ringNumber_{"RadialNumber"};
  ty::FoundComponent<ty::Image> ringImage_;
  ty::FoundComponent<ty::Text> ringText_;
};

// All rows, in level order.
inline const std::vector<std::reference_wrapper<const LevelRow>>& LevelRows() {
  return ty::Family<LevelController>::Rows();
}

TY_FAMILY_CLASS(World1Level1, LevelController)
TY_FAMILY_CLASS(World1Level2, LevelController)

class World1Level3 : public LevelController {
  TY_FAMILY_MEMBER(World1Level3, LevelController)
  // The goal of the level is still watched (cleared by the drop-zone shadow).
  static inline bool FinalDestination = false;
  float distance = 0;
  static void ReflectOwn(ty::TypeBuilder<World1Level3>& t);
};

class World1Level4 : public LevelController {
  TY_FAMILY_MEMBER(World1Level4, LevelController)
  static inline bool Fire1 = false;
  static inline bool Fire2 = false;
  static inline bool FireAll = false;
};

TY_FAMILY_CLASS(World1Level5, LevelController)
TY_FAMILY_CLASS(World2Level1, LevelController)

class World2Level2 : public LevelController {
  TY_FAMILY_MEMBER(World2Level2, LevelController)
  // The drill runs, so stones may break.
  static inline bool StoneAl = false;
};

TY_FAMILY_CLASS(World2Level3, LevelController)
TY_FAMILY_CLASS(World2Level4, LevelController)
TY_FAMILY_CLASS(World2Level5, LevelController)

// Carried by some level scenes; does nothing.
class World1Level : public ty::Component {
  TY_COMPONENT(World1Level, ty::Component)
};
