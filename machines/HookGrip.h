#pragma once
// Hooks that pick up one load at a time. The hook component sits on the
// picker, a trigger on a child of the hook body; the hook body's hinge joint
// is the binding: connected to the load while holding, to the hook body's own
// body (free) after a release. The hook button flips between the two when a
// catchable body is in the picker. One mechanism (HookGrip); each hook
// class is a row of the table in HookGrip.cpp naming what it catches and
// what else it changes on the load.
#include <vector>

#include "engine/core/Family.h"
#include "engine/physics/Joint2D.h"

namespace ty {
class Rigidbody2D;
}

// What the picker takes: objects with one of the tags, or with the name.
struct HookCatch {
  std::vector<const char*> tags = {};
  const char* name = nullptr;
  bool Matches(const ty::GameObject& g) const;
};

struct HookGlappingRow {
  const char* name;
  HookCatch catches;
  const char* picker = "PickerGlapping";  // the picker object's name
  bool sounds = true;  // "HookGlappingRelease" on binding, "HookGlapping" on release
  bool logs = false;   // the Hook value, "Hook Pick", "Hook Not Pick"
  // The towed "Car": its wheel joints are collected on the first frame, their
  // motors are off while it hangs on the hook and on again after.
  bool holdsCarWheels = false;
  bool disablesTowControl = false;  // the load's World2Level3TowCarControl goes off for good
  float heldMass = 0;               // above 0: the load's mass while held
  float releasedMass = 0;           // above 0: its mass after release
};

class HookGrip : public ty::Component {
  TY_COMPONENT(HookGrip, ty::Component)
 public:
  using Row = HookGlappingRow;
  ~HookGrip() override = 0;  // only the hook classes are made

  ty::Vec2 ConnectAnchorPos;  // unused settings of the scene
  ty::Vec2 direction;
  int Hook = 0;                   // 0 free, 1 holding
  bool Catch = false;             // a catchable body is in the picker
  ty::Ref<ty::GameObject> Drums;  // the load to bind, or being held
  float range = 100;
  std::vector<ty::Ref<ty::WheelJoint2D>> joint;  // the car's wheels, where the row says

  const Row& row() const { return row_; }
  void HookBtn();

  void Start() override;
  void OnTriggerStay2D(ty::Collider2D* other) override;
  void OnTriggerExit2D(ty::Collider2D* other) override;

  template <class T>
  static void RegisterRow(ty::TypeBuilder<T>& t, const Row& row);

 protected:
  explicit HookGrip(const Row& row) : row_(row) {}

 private:
  // The hook body's hinge and body, looked up through the picker's name.
  bool FindBinding(ty::HingeJoint2D*& hinge, ty::Rigidbody2D*& hookBody) const;
  void Bind(ty::GameObject& load, ty::HingeJoint2D& hinge);
  void Release(ty::GameObject& load, ty::HingeJoint2D& hinge, ty::Rigidbody2D& hookBody);
  void SetWheelMotors(bool on);
  const Row& row_;
};

TY_FAMILY_CLASS(HookGlapping, HookGrip)
TY_FAMILY_CLASS(World2Level3HookGlapping, HookGrip)
TY_FAMILY_CLASS(World2Level3TowerHookGlapping, HookGrip)
TY_FAMILY_CLASS(World2Level4HookGlapping, HookGrip)
TY_FAMILY_CLASS(World2Level5HookGlapping, HookGrip)
TY_FAMILY_CLASS(World3Level1HookGlapping, HookGrip)
