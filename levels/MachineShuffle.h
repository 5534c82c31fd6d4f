#pragma once
// The machine switchers of levels with several machines. One machine is under
// control at a time: the camera follows it, only its control set is shown,
// and the level controller holds that set as its control panel, so pausing
// and finishing hide the right one. The switch button moves control on in a
// fixed cycle. A machine that loses control is left as it is: its drive and
// parts keep the direction they were given.
//
// One mechanism in MachineShuffle; each switcher class is a row of the table
// in MachineShuffle.cpp.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Family.h"
#include "engine/render/Camera.h"

class LevelController;

// Where a switcher finds the level controller it tells the control set.
enum class ShuffleLevel {
  OwnObject,    // on the switcher's own object
  NamedObject,  // on the object named after the level, searched at each use
  None,         // the level has no controller
};

class MachineShuffle;

struct ShuffleRow {
  const char* name;
  int machines;
  // The level controller's class; the object carrying it bears the same name.
  const char* level = nullptr;
  ShuffleLevel levelOn = ShuffleLevel::NamedObject;
  bool forcesLandscape = false;  // every frame, for as long as the switcher exists
  std::vector<ty::FamilyOperation<MachineShuffle>> operations = {};
};

class MachineShuffle : public ty::Component {
  TY_COMPONENT(MachineShuffle, ty::Component)
 public:
  using Row = ShuffleRow;
  ~MachineShuffle() override = 0;  // only the switcher classes are made

  ty::Ref<ty::Camera> camera;                                // carries the camera follow
  std::vector<ty::Ref<ty::GameObject>> Shuffling;            // the machines, in switching order
  std::vector<ty::Ref<ty::GameObject>> ShufflingBtnControl;  // their control sets, same order
  int NumberShuffle = 0;                                     // the machine under control

  const Row& row() const { return row_; }

  void Start() override;
  void Update() override;
  // Control to the next machine: camera, control sets and level controller.
  void ShuffleBtn();

  // The level controller told the control set; null where the level has none
  // or it cannot be found (reported once).
  LevelController* Level();

  template <class T>
  static void RegisterRow(ty::TypeBuilder<T>& t, const Row& row);

 protected:
  explicit MachineShuffle(const Row& row) : row_(row) {}

 private:
  // Entry k of a list; null, reported once, when the scene left it out.
  ty::GameObject* Entry(const std::vector<ty::Ref<ty::GameObject>>& list, const char* listName,
                        int k);
  void FollowMachine();
  void ShowControlSet();
  void TellLevel();
  void Missing(const std::string& what);

  const Row& row_;
  std::set<std::string> reported_;
};

TY_FAMILY_CLASS(World1Level3MachineShuffle, MachineShuffle)
TY_FAMILY_CLASS(World1Level5MachineShuffle, MachineShuffle)
TY_FAMILY_CLASS(World2Level1MachineShuffle, MachineShuffle)
TY_FAMILY_CLASS(World2Level2MachineShuffle, MachineShuffle)
TY_FAMILY_CLASS(World2Level3MachineShuffle, MachineShuffle)
TY_FAMILY_CLASS(World2Level4MachineShuffle, MachineShuffle)
TY_FAMILY_CLASS(World2Level5MachineShuffle, MachineShuffle)
TY_FAMILY_CLASS(World3Level1MachineShuffle, MachineShuffle)
