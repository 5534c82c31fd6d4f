#include "levels/MachineShuffle.h"

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "levels/LevelController.h"
#include "world/CameraSmoothFollow.h"

MachineShuffle::~MachineShuffle() = default;

void MachineShuffle::Missing(const std::string& what) {
  if (reported_.insert(what).second) ty::Log::Error(std::string(row_.name) + ": " + what);
}

ty::GameObject* MachineShuffle::Entry(const std::vector<ty::Ref<ty::GameObject>>& list,
                                      const char* listName, int k) {
  ty::GameObject* g = k >= 0 && k < static_cast<int>(list.size()) ? list[k].get() : nullptr;
  if (!g) Missing(std::string(listName) + " has no machine " + std::to_string(k));
  return g;
}

LevelController* MachineShuffle::Level() {
  if (row_.levelOn == ShuffleLevel::None) return nullptr;
  ty::GameObject* holder =
      row_.levelOn == ShuffleLevel::OwnObject ? gameObject() : ty::GameObject::Find(row_.level);
  if (!holder) {
    Missing(std::string("no object named \"") + row_.level + "\"");
    return nullptr;
  }
  const ty::TypeInfo* type = ty::TypeRegistry::Get().Find(row_.level);
  ty::Component* found = type ? holder->GetComponent(*type) : nullptr;
  auto* level = found ? ty::GameObject::As<LevelController>(found) : nullptr;
  if (!level) Missing(holder->name + " has no " + row_.level);
  return level;
}

void MachineShuffle::Start() {
  NumberShuffle = 0;
  ShowControlSet();
  TellLevel();
}

void MachineShuffle::Update() {
  if (row_.forcesLandscape) ty::Screen::Get().SetOrientation(ty::ScreenOrientation::LandscapeLeft);
}

void MachineShuffle::ShuffleBtn() {
  NumberShuffle = NumberShuffle >= row_.machines - 1 ? 0 : NumberShuffle + 1;
  FollowMachine();
  ShowControlSet();
  TellLevel();
}

void MachineShuffle::FollowMachine() {
  auto* follow = camera ? camera->GetComponent<CameraSmoothFollow>() : nullptr;
  if (!follow) {
    Missing(camera ? camera->gameObject()->name + " has no CameraSmoothFollow" : "no camera");
    return;
  }
  // A machine left out keeps the camera where it looks.
  if (ty::GameObject* machine = Entry(Shuffling, "Shuffling", NumberShuffle))
    follow->target = ty::Ref<ty::GameObject>(machine);
}

void MachineShuffle::ShowControlSet() {
  // Each set is switched explicitly, in list order, so a set the scene left
  // shown or hidden ends up right either way.
  for (int k = 0; k < row_.machines; ++k)
    if (ty::GameObject* set = Entry(ShufflingBtnControl, "ShufflingBtnControl", k))
      set->SetActive(k == NumberShuffle);
}

void MachineShuffle::TellLevel() {
  if (row_.levelOn == ShuffleLevel::None) return;
  ty::GameObject* set = Entry(ShufflingBtnControl, "ShufflingBtnControl", NumberShuffle);
  if (LevelController* level = Level()) level->Controls() = ty::Ref<ty::GameObject>(set);
}

template <class T>
void MachineShuffle::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  ty::RegisterOperations(t, row.operations);
  ty::RowLeavesUnused<T, MachineShuffle>(t, !row.forcesLandscape, false);
}

TY_REGISTER_ABSTRACT(MachineShuffle) {
  t.Field("camera", &MachineShuffle::camera);
  t.Field("Shuffling", &MachineShuffle::Shuffling);
  t.Field("ShufflingBtnControl", &MachineShuffle::ShufflingBtnControl);
  t.Field("NumberShuffle", &MachineShuffle::NumberShuffle);
}

// ---- the switcher rows ------------------------------------------------------

namespace {
// The switch button's operation, bound by every switcher scene.
const std::vector<ty::FamilyOperation<MachineShuffle>> kSwitch = {
    {"ShuffleBtn", &MachineShuffle::ShuffleBtn}};
}  // namespace

// The loader and the tower crane; the level controller sits on the switcher's
// own object and leaves the orientation to it.
TY_FAMILY_ROW(World1Level3MachineShuffle, .machines = 2, .level = "World1Level3",
              .levelOn = ShuffleLevel::OwnObject, .forcesLandscape = true, .operations = kSwitch)
// The crusher truck, the dump truck and the crane.
TY_FAMILY_ROW(World1Level5MachineShuffle, .machines = 3, .level = "World1Level5",
              .operations = kSwitch)
TY_FAMILY_ROW(World2Level1MachineShuffle, .machines = 2, .level = "World2Level1",
              .operations = kSwitch)
TY_FAMILY_ROW(World2Level2MachineShuffle, .machines = 2, .level = "World2Level2",
              .operations = kSwitch)
TY_FAMILY_ROW(World2Level3MachineShuffle, .machines = 2, .level = "World2Level3",
              .operations = kSwitch)
TY_FAMILY_ROW(World2Level4MachineShuffle, .machines = 2, .level = "World2Level4",
              .operations = kSwitch)
TY_FAMILY_ROW(World2Level5MachineShuffle, .machines = 2, .level = "World2Level5",
              .operations = kSwitch)
// The fire truck, the fork lifter and the lifter; no level controller.
TY_FAMILY_ROW(World3Level1MachineShuffle, .machines = 3, .levelOn = ShuffleLevel::None,
              .operations = kSwitch)
