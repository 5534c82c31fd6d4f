#include "machines/ButtonPart.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "machines/Dumper.h"
#include "machines/World1Level5CraneDumperBoxControl.h"
#include "machines/World1Level5CraneJawControl.h"
#include "machines/World2Level3TowTruckArm.h"
#include "machines/World3Level1ForkStand.h"

ButtonPart::ButtonPart(JointKind kind, float speed, bool perStep)
    : kind_(kind), speed_(speed), perStep_(perStep) {}

ButtonPart::~ButtonPart() = default;

float ButtonPart::DrivingSpeed(int d, float dt) const {
  return perStep_ ? speed_ * static_cast<float>(d) * dt : speed_ * static_cast<float>(d);
}

void ButtonPart::Start() {
  ty::Joint2D* found = nullptr;
  if (kind_ == JointKind::Hinge) {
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
                   (kind_ == JointKind::Hinge ? "hinge" : "slider") + " joint");
  joint = ty::Ref<ty::Joint2D>(found);
}

void ButtonPart::FixedUpdate() {
  Step(ty::Time::deltaTime);
}

void ButtonPart::Step(float dt) {
  const int d = Direction();
  motor.motorSpeed = d != 0 ? DrivingSpeed(d, dt) : 0.0f;
  if (!joint) return;
  if (auto* h = ty::GameObject::As<ty::HingeJoint2D>(joint.get()))
    h->motor = motor;
  else if (auto* s = ty::GameObject::As<ty::SliderJoint2D>(joint.get()))
    s->motor = motor;
}

void Dumper::Start() {
  ButtonPart::Start();
  DirectionDumper = 0;
}
void Dumper::DumperUp() {
  DirectionDumper = -1;
}
void Dumper::DumperDown() {
  DirectionDumper = 1;
}
void Dumper::DumperStop() {
  DirectionDumper = 0;
  motor.motorSpeed = 0;
}

void World1Level5CraneJawControl::JawOpen() {
  jaw = 1;
}
void World1Level5CraneJawControl::JawClose() {
  jaw = -1;
}
void World1Level5CraneJawControl::JawStop() {
  jaw = 0;
}

void World1Level5CraneDumperBoxControl::DumperBoxOpen() {
  Dumper = 1;
}
void World1Level5CraneDumperBoxControl::DumperBoxClose() {
  Dumper = -1;
}
void World1Level5CraneDumperBoxControl::DumperBoxStop() {
  Dumper = 0;
}

void World3Level1ForkStand::ForkStandUp() {
  StandDir = -1;
}
void World3Level1ForkStand::ForkStandDown() {
  StandDir = 1;
}
void World3Level1ForkStand::ForkStandStop() {
  StandDir = 0;
}

void World2Level3TowTruckArm::TowTruckArmUp() {
  ArmDirY = -1;
}
void World2Level3TowTruckArm::TowTruckArmDown() {
  ArmDirY = 1;
}
void World2Level3TowTruckArm::TowTruckArmStop() {
  ArmDirY = 0;
}

TY_REGISTER_ABSTRACT(ButtonPart) {}
TY_REGISTER(Dumper) {
  t.Field("DirectionDumper", &Dumper::DirectionDumper);
  t.Method("DumperUp", &Dumper::DumperUp);
  t.Method("DumperDown", &Dumper::DumperDown);
  t.Method("DumperStop", &Dumper::DumperStop);
}
TY_REGISTER(World1Level5CraneJawControl) {
  t.Field("jaw", &World1Level5CraneJawControl::jaw);
  t.Method("JawOpen", &World1Level5CraneJawControl::JawOpen);
  t.Method("JawClose", &World1Level5CraneJawControl::JawClose);
  t.Method("JawStop", &World1Level5CraneJawControl::JawStop);
}
TY_REGISTER(World1Level5CraneDumperBoxControl) {
  t.Field("Dumper", &World1Level5CraneDumperBoxControl::Dumper);
  t.Method("DumperBoxOpen", &World1Level5CraneDumperBoxControl::DumperBoxOpen);
  t.Method("DumperBoxClose", &World1Level5CraneDumperBoxControl::DumperBoxClose);
  t.Method("DumperBoxStop", &World1Level5CraneDumperBoxControl::DumperBoxStop);
}
TY_REGISTER(World3Level1ForkStand) {
  t.Field("StandDir", &World3Level1ForkStand::StandDir);
  t.Method("ForkStandUp", &World3Level1ForkStand::ForkStandUp);
  t.Method("ForkStandDown", &World3Level1ForkStand::ForkStandDown);
  t.Method("ForkStandStop", &World3Level1ForkStand::ForkStandStop);
}
TY_REGISTER(World2Level3TowTruckArm) {
  t.Field("ArmDirY", &World2Level3TowTruckArm::ArmDirY);
  t.Method("TowTruckArmUp", &World2Level3TowTruckArm::TowTruckArmUp);
  t.Method("TowTruckArmDown", &World2Level3TowTruckArm::TowTruckArmDown);
  t.Method("TowTruckArmStop", &World2Level3TowTruckArm::TowTruckArmStop);
}
