/*
 * Remembers the load under the picker and lets the hook button join it to the hook or free it.
 * Stay reports fill Drums and Catch, exit reports clear them, and HookBtn acts on what they hold
 * at the press, so a load must be in the picker to be let go as well as to be bound. The row
 * decides the side effects on mass, wheel motors, sounds and the load's own drive.
 */
#include "machines/HookGrip.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "machines/WheelDrive.h"

HookGrip::~HookGrip() = default;

bool HookCatch::Matches(const ty::GameObject& g) const {
  // Rows that catch by tag leave name null, so it is tested before the comparison. The name or one
  // matching tag is enough.
  if (name && g.name == name) return true;
  for (const char* t : tags)
    if (g.CompareTag(t)) return true;
  return false;
}

namespace {

// The object a trigger report is about: the body's, so that a load whose
// shapes sit on child objects is still the load.
ty::GameObject* LoadOf(ty::Collider2D* other) {
  if (!other) return nullptr;
  if (ty::Rigidbody2D* rb = other->attachedRigidbody()) return rb->gameObject();
  return other->gameObject();
}

ty::AudioSource* SoundOf(const char* objectName) {
  ty::GameObject* g = ty::GameObject::Find(objectName);
  ty::AudioSource* a = g ? g->GetComponent<ty::AudioSource>() : nullptr;
  if (!a) ty::Log::Error(std::string("hook: no sound \"") + objectName + "\"");
  return a;
}

}  // namespace

void HookGrip::Start() {
  Hook = 0;
  if (!row_.holdsCarWheels) return;
  // joint is a registered field in these rows and may already hold entries; clearing it keeps the
  // list to the wheels the car has now.
  joint.clear();
  ty::GameObject* car = ty::GameObject::Find("Car");
  if (!car) {
    ty::Log::Error("hook: \"" + name() + "\" finds no \"Car\"");
    return;
  }
  for (ty::WheelJoint2D* w : car->GetComponents<ty::WheelJoint2D>()) joint.emplace_back(w);
}

void HookGrip::OnTriggerStay2D(ty::Collider2D* other) {
  if (name() != row_.picker) return;
  ty::GameObject* load = LoadOf(other);
  if (!load || !row_.catches.Matches(*load)) return;
  Catch = true;
  // With several catchable bodies in the picker, the last one reported becomes the load.
  Drums = ty::Ref<ty::GameObject>(load);
}

void HookGrip::OnTriggerExit2D(ty::Collider2D*) {
  // The collider that left is not compared with the load. If the load is still inside, its next
  // stay report fills both fields again; until then a press does nothing.
  Drums = {};
  Catch = false;
}

// Climbs from the picker to its parent. Both pointers are written even on failure and may be null,
// so use them only when the result is true.
bool HookGrip::FindBinding(ty::HingeJoint2D*& hinge, ty::Rigidbody2D*& hookBody) const {
  ty::GameObject* picker = ty::GameObject::Find(row_.picker);
  ty::GameObject* hook = picker ? picker->parent() : nullptr;
  hinge = hook ? hook->GetComponent<ty::HingeJoint2D>() : nullptr;
  hookBody = hook ? hook->GetComponent<ty::Rigidbody2D>() : nullptr;
  if (hinge && hookBody) return true;
  ty::Log::Error(std::string("hook: \"") + row_.picker +
                 "\" has no parent with a hinge joint and a body");
  return false;
}

void HookGrip::HookBtn() {
  if (row_.logs) ty::Log::Debug(std::to_string(Hook));
  if (!Catch) return;
  // The old value is read before the flip: a press at Hook 0 sets 1 and binds, the next press sets
  // 0 and releases.
  const bool releasing = Hook == 1;
  Hook = releasing ? 0 : 1;
  if (row_.logs) ty::Log::Debug(releasing ? "Hook Not Pick" : "Hook Pick");
  ty::GameObject* load = Drums.get();
  // A load that is gone or about to be destroyed is not joined, and its mass and motors stay as
  // they are.
  if (!load || load->IsPendingDestroy()) return;
  ty::HingeJoint2D* hinge = nullptr;
  ty::Rigidbody2D* hookBody = nullptr;
  if (!FindBinding(hinge, hookBody)) return;
  if (releasing)
    Release(*load, *hinge, *hookBody);
  else
    Bind(*load, *hinge);
}

void HookGrip::Bind(ty::GameObject& load, ty::HingeJoint2D& hinge) {
  if (row_.sounds)
    if (ty::AudioSource* a = SoundOf("HookGlappingRelease")) a->Play();
  // The hinge joins bodies, so a load without one leaves before the hinge, motors or masses are
  // touched.
  auto* body = load.GetComponent<ty::Rigidbody2D>();
  if (!body) {
    ty::Log::Error("hook: the load \"" + load.name + "\" has no body");
    return;
  }
  // A hinge that keeps its two bodies apart hides them from each other's
  // triggers too: the picker would lose the load it holds, and the next press
  // could never let it go.
  hinge.enableCollision = true;
  hinge.SetConnectedBody(body);
  if (row_.disablesTowControl)
    if (auto* drive = load.GetComponent<World2Level3TowCarControl>()) drive->SetEnabled(false);
  if (row_.holdsCarWheels) SetWheelMotors(false);
  if (row_.heldMass > 0) body->mass = row_.heldMass;
}

void HookGrip::Release(ty::GameObject& load, ty::HingeJoint2D& hinge, ty::Rigidbody2D& hookBody) {
  // A release sound still playing is left to finish, while binding starts its sound on each call.
  if (row_.sounds)
    if (ty::AudioSource* a = SoundOf("HookGlapping"); a && !a->isPlaying()) a->Play();
  hinge.SetConnectedBody(&hookBody);
  if (row_.holdsCarWheels) SetWheelMotors(true);
  if (row_.releasedMass > 0)
    if (auto* body = load.GetComponent<ty::Rigidbody2D>()) body->mass = row_.releasedMass;
}

void HookGrip::SetWheelMotors(bool on) {
  // Only the useMotor switch changes, so speed and torque stay on the joint. Wheels destroyed
  // since Start give null and are passed over.
  for (auto& w : joint)
    if (ty::WheelJoint2D* j = w.get()) j->useMotor = on;
}

template <class T>
void HookGrip::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  if (row.holdsCarWheels) t.Field("joint", &HookGrip::joint);
}

TY_REGISTER_ABSTRACT(HookGrip) {
  t.Field("ConnectAnchorPos", &HookGrip::ConnectAnchorPos);
  t.Field("direction", &HookGrip::direction);
  t.Field("Hook", &HookGrip::Hook);
  t.Field("Catch", &HookGrip::Catch);
  t.Field("Drums", &HookGrip::Drums);
  t.Field("range", &HookGrip::range);
  t.Operation("HookBtn", [](HookGrip& h) { h.HookBtn(); });
}

// ---- The hook rows ------------------------------------------------------------

// The tower crane's hook in the box level.
TY_FAMILY_ROW(HookGlapping, .catches = {.tags = {"Box"}})
// The tow truck's hook: a hooked car stops driving itself, for good.
TY_FAMILY_ROW(World2Level3HookGlapping, .catches = {.tags = {"car"}}, .logs = true,
              .holdsCarWheels = true, .disablesTowControl = true)
TY_FAMILY_ROW(World2Level3TowerHookGlapping, .catches = {.tags = {"car"}},
              .picker = "TowerPickerGlapping", .sounds = false, .logs = true,
              .holdsCarWheels = true)
// Drums hang light on the hook and sit heavy once set down.
TY_FAMILY_ROW(World2Level4HookGlapping, .catches = {.tags = {"RadiaActive", "Rods"}}, .logs = true,
              .heldMass = 5, .releasedMass = 400)
TY_FAMILY_ROW(World2Level5HookGlapping, .catches = {.name = "Block1"}, .logs = true)
TY_FAMILY_ROW(World3Level1HookGlapping, .catches = {.name = "container"}, .sounds = false,
              .logs = true)
