#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "machines/ButtonPart.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr float kTorque = 77;

class ButtonPartTest : public ty::test::EngineTest {
 protected:
  // A part body "Part" hinged (or slid) to the world; the scene's motor
  // carries a speed the drivers must overwrite and a torque they must keep.
  ButtonPart* MakePart(const std::string& type, bool slider, int startDirection = 0,
                       const char* directionField = nullptr) {
    StartEngine();  // a fresh clock: the first frame then has no physics step
    OpenScene("Parts", [=](ty::Scene& s) {
      auto* part = s.CreateObject("Part");
      part->AddComponent<ty::Rigidbody2D>()->gravityScale = 0;
      ty::JointMotor2D m{3, kTorque};
      if (slider) {
        auto* j = part->AddComponent<ty::SliderJoint2D>();
        j->useMotor = true;
        j->motor = m;
      } else {
        auto* j = part->AddComponent<ty::HingeJoint2D>();
        j->useMotor = true;
        j->motor = m;
      }
      auto* c = part->AddComponent(*ty::TypeRegistry::Get().Find(type));
      if (directionField) {
        ty::ResolveContext ctx;
        c->Type().FindField(directionField)->read(*c, startDirection, ctx);
      }
    });
    engine->Frame();  // Start only
    return ty::GameObject::Find("Part")->GetComponent<ButtonPart>();
  }
  // The joint's motor after the next physics step.
  ty::JointMotor2D Stepped() {
    engine->Frame();
    engine->Frame();
    auto* g = ty::GameObject::Find("Part");
    if (auto* h = g->GetComponent<ty::HingeJoint2D>()) return h->motor;
    return g->GetComponent<ty::SliderJoint2D>()->motor;
  }
};

TEST_F(ButtonPartTest, OperationsSetDirectionAndSpeed) {
  struct Case {
    const char* type;
    bool slider;
    const char* op;
    float speed;  // at a 0.02 s step
  };
  const std::vector<Case> cases = {
      {"Dumper", false, "DumperUp", -10},
      {"Dumper", false, "DumperDown", 10},
      {"Dumper", false, "DumperStop", 0},
      {"World1Level5CraneJawControl", false, "JawOpen", 40},
      {"World1Level5CraneJawControl", false, "JawClose", -40},
      {"World1Level5CraneJawControl", false, "JawStop", 0},
      {"World1Level5CraneDumperBoxControl", false, "DumperBoxOpen", 10},
      {"World1Level5CraneDumperBoxControl", false, "DumperBoxClose", -10},
      {"World1Level5CraneDumperBoxControl", false, "DumperBoxStop", 0},
      {"World3Level1ForkStand", true, "ForkStandUp", -0.2f},
      {"World3Level1ForkStand", true, "ForkStandDown", 0.2f},
      {"World3Level1ForkStand", true, "ForkStandStop", 0},
      {"World2Level3TowTruckArm", false, "TowTruckArmUp", -20},
      {"World2Level3TowTruckArm", false, "TowTruckArmDown", 20},
      {"World2Level3TowTruckArm", false, "TowTruckArmStop", 0},
      {"WaterTapControl", false, "PipeUp", 40},
      {"WaterTapControl", false, "PipeDown", -40},
      {"WaterTapControl", false, "PipeStop", 0},
      {"WorldLevel5WaterTapControl", false, "PipeUp", 40},
      {"WorldLevel5WaterTapControl", false, "PipeDown", -40},
      {"WorldLevel5WaterTapControl", false, "PipeStop", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.op);
    ButtonPart* p = MakePart(c.type, c.slider);
    EXPECT_EQ(p->motor, (ty::JointMotor2D{3, kTorque})) << "loaded from the joint";
    ASSERT_TRUE(p->CallMethod(c.op));
    ty::JointMotor2D m = Stepped();
    EXPECT_NEAR(m.motorSpeed, c.speed, 1e-5);
    EXPECT_EQ(m.maxMotorTorque, kTorque);
    // No ramp, no stop by itself: the same speed many steps later.
    for (int i = 0; i < 20; ++i) engine->Frame();
    EXPECT_NEAR(Stepped().motorSpeed, c.speed, 1e-5);
  }
}

// Every row of the family: a registered, creatable type with the direction
// field and the operations it declares, each setting that direction and the
// motor following it in one step.
TEST_F(ButtonPartTest, EveryRowDrivesItsJointThroughItsOperations) {
  ASSERT_FALSE(ty::Family<ButtonPart>::Rows().empty());
  for (const ButtonPartRow& row : ty::Family<ButtonPart>::Rows()) {
    SCOPED_TRACE(row.name);
    const ty::TypeInfo* type = ty::TypeRegistry::Get().Find(row.name);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->create);
    EXPECT_TRUE(type->IsA(ButtonPart::StaticType()));
    // The engine calls it on its tick only.
    const bool frame = row.tick == PartTick::Frame;
    EXPECT_EQ((type->notListening & ty::Component::kUpdate) == 0, frame);
    EXPECT_EQ((type->notListening & ty::Component::kFixedUpdate) == 0, !frame);
    const ty::FieldInfo* field = type->FindField(row.directionField);
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(row.operations.empty());
    for (const PartOperation& op : row.operations) {
      SCOPED_TRACE(op.name);
      ASSERT_NE(type->FindMethod(op.name), nullptr);
      ButtonPart* p = MakePart(row.name, row.joint == PartJoint::Slider);
      EXPECT_EQ(&p->row(), &row);
      p->direction = op.direction == 0 ? 1 : -op.direction;  // a different direction first
      p->motor.motorSpeed = 5;
      ASSERT_TRUE(p->CallMethod(op.name));
      EXPECT_EQ(field->write(*p), op.direction);
      EXPECT_EQ(p->motor.motorSpeed, op.haltsAtOnce ? 0 : 5) << "before the step";
      const float scale = row.speedScale == PartSpeed::PerStep ? 0.02f : 1;
      ty::JointMotor2D m = Stepped();
      EXPECT_NEAR(m.motorSpeed, row.speed * static_cast<float>(op.direction) * scale, 1e-5);
      EXPECT_EQ(m.maxMotorTorque, kTorque);
    }
  }
  EXPECT_EQ(ty::Family<ButtonPart>::Unlisted(), std::vector<std::string>{});
}

TEST_F(ButtonPartTest, ForkCarriageSpeedScalesWithTheStep) {
  ButtonPart* p = MakePart("World3Level1ForkStand", true);
  p->CallMethod("ForkStandDown");
  p->Step(0.05f);
  EXPECT_NEAR(p->motor.motorSpeed, 0.5f, 1e-6);
  EXPECT_NEAR(p->GetComponent<ty::SliderJoint2D>()->motor.motorSpeed, 0.5f, 1e-6);
}

TEST_F(ButtonPartTest, DumperStopZeroesTheMotorAtOnceAndTheJointNextStep) {
  auto* d = static_cast<Dumper*>(MakePart("Dumper", false));
  ASSERT_TRUE(d->CallMethod("DumperUp"));
  EXPECT_EQ(Stepped().motorSpeed, -10);
  ASSERT_TRUE(d->CallMethod("DumperStop"));
  EXPECT_EQ(d->motor.motorSpeed, 0);
  auto* hinge = d->GetComponent<ty::HingeJoint2D>();
  EXPECT_EQ(hinge->motor.motorSpeed, -10);
  EXPECT_EQ(Stepped().motorSpeed, 0);
}

TEST_F(ButtonPartTest, StartingDirectionFromTheScene) {
  // Only the dump truck's box resets its direction on the first frame.
  struct Case {
    const char* type;
    const char* field;
    float speed;
  };
  for (Case c : std::vector<Case>{{"Dumper", "DirectionDumper", 0},
                                  {"World1Level5CraneJawControl", "jaw", 40},
                                  {"World2Level3TowTruckArm", "ArmDirY", 20},
                                  {"WaterTapControl", "Direction", 0},
                                  {"WorldLevel5WaterTapControl", "Direction", 0}}) {
    SCOPED_TRACE(c.type);
    MakePart(c.type, false, 1, c.field);
    EXPECT_EQ(Stepped().motorSpeed, c.speed);
  }
}

// The nozzles work the joint every frame, not every physics step, and on the
// joint's own settings: a torque changed on the joint after the first frame
// stays, and a frame without a physics step still turns the motor.
TEST_F(ButtonPartTest, NozzleDrivesItsHingeEachFrameKeepingTheJointsTorque) {
  for (const char* type : {"WaterTapControl", "WorldLevel5WaterTapControl"}) {
    SCOPED_TRACE(type);
    ButtonPart* p = MakePart(type, false);
    auto* hinge = p->GetComponent<ty::HingeJoint2D>();
    hinge->motor.maxMotorTorque = 12;
    ASSERT_TRUE(p->CallMethod("PipeDown"));
    p->Update();  // one frame, no physics step
    EXPECT_EQ(hinge->motor, (ty::JointMotor2D{-40, 12}));
    EXPECT_EQ(p->motor, (ty::JointMotor2D{3, kTorque})) << "the first frame's copy, unused";
    ASSERT_TRUE(p->CallMethod("PipeUp"));
    p->Update();
    EXPECT_EQ(hinge->motor.motorSpeed, 40);
    ASSERT_TRUE(p->CallMethod("PipeStop"));
    p->Update();
    EXPECT_EQ(hinge->motor, (ty::JointMotor2D{0, 12}));
  }
}

// Held, the nozzle turns at 40 degrees a second against the body it is
// hinged to, and stays where it was left.
TEST_F(ButtonPartTest, HeldNozzleTurnsAndStaysWhereReleased) {
  ButtonPart* p = MakePart("WaterTapControl", false);
  ty::Transform& t = p->transform();
  ASSERT_TRUE(p->CallMethod("PipeUp"));
  for (int i = 0; i < 30; ++i) engine->Frame();
  const float turned = t.rotation();
  // Hinged to the world, the part turns clockwise on PipeUp.
  EXPECT_LT(turned, -10);
  EXPECT_GT(turned, -30);
  ASSERT_TRUE(p->CallMethod("PipeStop"));
  for (int i = 0; i < 30; ++i) engine->Frame();
  EXPECT_NEAR(t.rotation(), turned, 1.5f);
}

TEST_F(ButtonPartTest, MissingJointIsLoggedNotFatal) {
  ty::test::LogCapture log;
  OpenScene("NoJoint", [](ty::Scene& s) { s.CreateObject("Part")->AddComponent<Dumper>(); });
  engine->Frame();
  auto* d = ty::GameObject::Find("Part")->GetComponent<Dumper>();
  ASSERT_TRUE(d->CallMethod("DumperDown"));
  engine->Frame();
  engine->Frame();
  EXPECT_EQ(d->motor.motorSpeed, 10);
  EXPECT_TRUE(log.Contains("no hinge joint"));
}

}  // namespace
