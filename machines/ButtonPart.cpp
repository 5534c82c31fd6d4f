/*
 * Turns button presses into joint motor speeds. A bound operation only stores a direction through
 * Operate; the speed follows on the next tick, in FixedUpdate or Update depending on the row.
 * Step-driven parts overwrite the joint's whole motor with their working copy, while frame-driven
 * ones change just its speed. Start has to find the joint first: without one, PartMotor returns
 * null and nothing is written.
 */
#include "machines/ButtonPart.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

ButtonPart::~ButtonPart() = default;

ty::Joint2D* FindPartJoint(const ty::Component& part, PartJoint kind) {
  ty::Joint2D* found = nullptr;
  if (kind == PartJoint::Hinge)
    found = part.GetComponent<ty::HingeJoint2D>();
  else
    found = part.GetComponent<ty::SliderJoint2D>();
  if (!found)
    ty::Log::Error("part: \"" + part.name() + "\" has no " +
                   (kind == PartJoint::Hinge ? "hinge" : "slider") + " joint");
  return found;
}

// The result points into the joint itself, so writing through it changes the live motor. A null
// joint gives null, which leaves callers a single check.
ty::JointMotor2D* PartMotor(ty::Joint2D* joint) {
  if (!joint) return nullptr;
  if (auto* h = ty::GameObject::As<ty::HingeJoint2D>(joint)) return &h->motor;
  if (auto* s = ty::GameObject::As<ty::SliderJoint2D>(joint)) return &s->motor;
  return nullptr;
}

// With speed 10, direction -1 and dt 0.02, Fixed gives -10 and PerStep gives -0.2.
float PartDrivingSpeed(float speed, PartSpeed scale, float direction, float dt) {
  const float v = speed * direction;
  return scale == PartSpeed::PerStep ? v * dt : v;
}

float ButtonPart::DrivingSpeed(int d, float dt) const {
  return PartDrivingSpeed(row_.speed, row_.speedScale, static_cast<float>(d), dt);
}

void ButtonPart::Operate(const PartOperation& op) {
  direction = op.direction;
  // Only the working copy is zeroed here; the joint receives the 0 when Step next copies it over.
  if (op.haltsAtOnce) motor.motorSpeed = 0;
}

void ButtonPart::Start() {
  joint = ty::Ref<ty::Joint2D>(FindPartJoint(*this, row_.joint));
  // Step writes the whole struct back, so the copy must begin with the joint's own settings or
  // they would be lost.
  if (ty::JointMotor2D* m = PartMotor(joint.get())) motor = *m;
  // Otherwise a direction saved in the scene would drive the part before any button is pressed.
  if (row_.clearsDirectionOnStart) direction = 0;
}

void ButtonPart::FixedUpdate() {
  if (row_.tick == PartTick::Step) Step(ty::Time::deltaTime);
}

void ButtonPart::Update() {
  if (row_.tick != PartTick::Frame) return;
  // Goes straight to the joint and leaves the working copy as Start filled it.
  if (ty::JointMotor2D* m = PartMotor(joint.get()))
    m->motorSpeed = direction != 0 ? DrivingSpeed(direction, ty::Time::deltaTime) : 0.0f;
}

void ButtonPart::Step(float dt) {
  // Direction 0 still writes a speed of 0 each step; skipping the write would leave the joint
  // running at its last speed.
  motor.motorSpeed = direction != 0 ? DrivingSpeed(direction, dt) : 0.0f;
  if (ty::JointMotor2D* m = PartMotor(joint.get())) *m = motor;
}

template <class T>
void ButtonPart::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  // The same member is registered under a different name per row, such as "jaw" or "ArmDirY", so
  // the name must match the scene's.
  t.Field(row.directionField, &ButtonPart::direction);
  // A Step row passes true, false and a Frame row false, true, mirroring the tick checks in Update
  // and FixedUpdate.
  ty::RowLeavesUnused<T, ButtonPart>(t, row.tick != PartTick::Frame, row.tick != PartTick::Step);
  // Each handler keeps a reference to its entry in the row, so the row must outlive the
  // registration.
  for (const PartOperation& op : row.operations)
    t.Operation(op.name, [&op](ButtonPart& part) { part.Operate(op); });
}

// Nothing is registered at this level because the direction's name differs from row to row;
// RegisterRow adds it.
TY_REGISTER_ABSTRACT(ButtonPart) {}

// ---- The part rows ------------------------------------------------------------

// The dump truck's tipping box: up tips it.
TY_FAMILY_ROW(Dumper, .speed = 10, .directionField = "DirectionDumper",
              .operations = {{"DumperUp", -1},
                             {"DumperDown", +1},
                             {.name = "DumperStop", .direction = 0, .haltsAtOnce = true}},
              .clearsDirectionOnStart = true)
// The grab jaw of the crane in world 1, level 5.
TY_FAMILY_ROW(World1Level5CraneJawControl, .speed = 40, .directionField = "jaw",
              .operations = {{"JawOpen", +1}, {"JawClose", -1}, {"JawStop", 0}})
// The tipping box of the dump truck in world 1, level 5.
TY_FAMILY_ROW(World1Level5CraneDumperBoxControl, .speed = 10, .directionField = "Dumper",
              .operations = {{"DumperBoxOpen", +1}, {"DumperBoxClose", -1}, {"DumperBoxStop", 0}})
// The lifting arm of the tow truck.
TY_FAMILY_ROW(World2Level3TowTruckArm, .speed = 20, .directionField = "ArmDirY",
              .operations = {
                  {"TowTruckArmUp", -1}, {"TowTruckArmDown", +1}, {"TowTruckArmStop", 0}})
// The fork carriage of the fork lifter.
TY_FAMILY_ROW(World3Level1ForkStand, .joint = PartJoint::Slider, .speed = 10,
              .speedScale = PartSpeed::PerStep, .directionField = "StandDir",
              .operations = {{"ForkStandUp", -1}, {"ForkStandDown", +1}, {"ForkStandStop", 0}})
// The fire trucks' nozzles: held up or down, stopped on release.
TY_FAMILY_ROW(WaterTapControl, .speed = 40, .directionField = "Direction",
              .operations = {{"PipeUp", +1}, {"PipeDown", -1}, {"PipeStop", 0}},
              .clearsDirectionOnStart = true, .tick = PartTick::Frame)
TY_FAMILY_ROW(WorldLevel5WaterTapControl, .speed = 40, .directionField = "Direction",
              .operations = {{"PipeUp", +1}, {"PipeDown", -1}, {"PipeStop", 0}},
              .clearsDirectionOnStart = true, .tick = PartTick::Frame)
