#include "machines/ButtonPart.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

ButtonPart::~ButtonPart() = default;

float ButtonPart::DrivingSpeed(int d, float dt) const {
  const float speed = row_.speed * static_cast<float>(d);
  return row_.speedScale == PartSpeed::PerStep ? speed * dt : speed;
}

void ButtonPart::Operate(const PartOperation& op) {
  direction = op.direction;
  if (op.haltsAtOnce) motor.motorSpeed = 0;
}

void ButtonPart::Start() {
  ty::Joint2D* found = nullptr;
  if (row_.joint == PartJoint::Hinge) {
    if (auto* h = GetComponent<ty::HingeJoint2D>()) {
      found = h;
      motor = h->motor;
    }
  } else if (auto* s = GetComponent<ty::SliderJoint2D>()) {
    found = s;
    motor = s->motor;
  }
  if (!found)
    ty::Log::Error("part: \"" + name() + "\" has no " +
                   (row_.joint == PartJoint::Hinge ? "hinge" : "slider") + " joint");
  joint = ty::Ref<ty::Joint2D>(found);
  if (row_.clearsDirectionOnStart) direction = 0;
}

void ButtonPart::FixedUpdate() {
  Step(ty::Time::deltaTime);
}

void ButtonPart::Step(float dt) {
  motor.motorSpeed = direction != 0 ? DrivingSpeed(direction, dt) : 0.0f;
  if (!joint) return;
  if (auto* h = ty::GameObject::As<ty::HingeJoint2D>(joint.get()))
    h->motor = motor;
  else if (auto* s = ty::GameObject::As<ty::SliderJoint2D>(joint.get()))
    s->motor = motor;
}

template <class T>
void ButtonPart::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  t.Field(row.directionField, &ButtonPart::direction);
  for (const PartOperation& op : row.operations)
    t.Operation(op.name, [&op](ButtonPart& part) { part.Operate(op); });
}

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
