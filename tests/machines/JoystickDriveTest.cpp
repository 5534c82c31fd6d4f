#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "machines/JoystickDrive.h"
#include "tests/controls/JoystickFixture.h"

namespace ty::test {
namespace {

constexpr float kTorque = 77;
constexpr Vec2 kStick{0, -300};

enum Push { PushUp, PushRight };

// Each driver as a child works it: the way the stick is pushed, and the
// joint's motor speed that gives (at a 0.02 s step; pushed the other way,
// the opposite).
struct DriverCase {
  const char* type;
  bool slider;
  const char* joystick;
  Push push;
  float speed;
  bool saysAya;   // a debug line each step while moving
  bool perFrame;  // written every frame with the joint's own torque
};
const DriverCase kDrivers[] = {
    {"CraneArmControl", false, "VirtualJoyStick", PushUp, -20, false, false},
    {"LoaderArmControl", false, "World2Level1VirtualJoyStick", PushUp, 40, true, false},
    {"World1Level5CraneArmControl", false, "World1Level5VirtualJoyStick", PushUp, -20, false,
     false},
    {"World1Level5Crane2ArmControl", false, "World1Level5VirtualJoyStick", PushRight, 20, false,
     false},
    {"World2Level2DrillerArmControl", false, "World2Level2VirtualJoyStick", PushUp, 20, false,
     false},
    {"World2Level2DrillerArm2Control", false, "World2Level2VirtualJoyStick", PushRight, 20, false,
     false},
    {"World2Level5ArmMove", true, "World2Level5Virtual5JoyStick", PushRight, -0.2f, true, false},
    {"World2Level5ArmRotate", false, "World2Level5Virtual5JoyStick", PushUp, -20, false, false},
    {"World3Level1ArmMove", true, "World3Level1Virtual5JoyStick", PushRight, -0.2f, true, false},
    {"World3Level1Arm2Move", true, "World3Level1Virtual5JoyStick", PushRight, -0.2f, true, false},
    {"World3Level1ArmRotate", false, "World3Level1Virtual5JoyStick", PushUp, -10, false, false},
    {"World3Level1FireTruckArmRotate", false, "World3Level1Virtual5JoyStickFireTruck", PushUp, 10,
     false, false},
    {"World3Level1FireTruckArm2Rotate", false, "World3Level1Virtual5JoyStickFireTruck", PushRight,
     10, false, false},
    {"JawControl", false, "VirtualJoyStick", PushRight, -40, false, true},
    {"LoaderJawControl", false, "World2Level1VirtualJoyStick", PushRight, 40, false, true},
};

constexpr float kAngleLimit = 30;    // degrees either way
constexpr float kSlideLimit = 0.2f;  // units either way

class JoystickDriveTest : public JoystickTest {
 protected:
  // A stick and an arm segment "Arm" jointed to the world, its joint limited
  // and its motor carrying a speed the driver must overwrite and a torque.
  JoystickDrive* MakeArm(const std::string& type, bool slider, const std::string& stickType) {
    StartEngine(Screen());
    OpenScene("Arm", [&](Scene& s) {
      Joystick* stick = AddJoystick(s, MakeCanvas(s, "Canvas"), stickType, "Stick", kStick);
      GameObject* arm = s.CreateObject("Arm");
      arm->AddComponent<Rigidbody2D>();
      arm->AddComponent<BoxCollider2D>()->size = {1, 0.2f};
      const JointMotor2D m{3, kTorque};
      if (slider) {
        auto* j = arm->AddComponent<SliderJoint2D>();
        j->useMotor = j->useLimits = true;
        j->motor = m;
        j->limits = {-kSlideLimit, kSlideLimit};
      } else {
        auto* j = arm->AddComponent<HingeJoint2D>();
        j->anchor = {-0.5f, 0};
        j->useMotor = j->useLimits = true;
        j->motor = m;
        j->limits = {-kAngleLimit, kAngleLimit};
      }
      auto* d = static_cast<JoystickDrive*>(arm->AddComponent(*TypeRegistry::Get().Find(type)));
      d->joyStick = Ref<Joystick>(stick);
    });
    engine->Frame();
    return scene().FindByName("Arm", false)->GetComponent<JoystickDrive>();
  }
  static EngineConfig Screen() {
    EngineConfig cfg;
    cfg.width = 1920;
    cfg.height = 1080;
    return cfg;
  }
  void Press(Push p, float sign) {
    const Vec2 at = p == PushUp ? Vec2{0, 60 * sign} : Vec2{60 * sign, 0};
    input().InjectPointerDown(1, AtStick(kStick, at));
  }
  void Flip(Push p, float sign) {
    const Vec2 at = p == PushUp ? Vec2{0, 60 * sign} : Vec2{60 * sign, 0};
    input().InjectPointerMove(1, AtStick(kStick, at));
  }
  void Lift() { input().InjectPointerUp(1); }
  JointMotor2D* Motor() {
    GameObject* g = scene().FindByName("Arm", false);
    if (auto* h = g->GetComponent<HingeJoint2D>()) return &h->motor;
    return &g->GetComponent<SliderJoint2D>()->motor;
  }
  float Position() {
    GameObject* g = scene().FindByName("Arm", false);
    if (auto* h = g->GetComponent<HingeJoint2D>()) return h->jointAngle();
    return g->GetComponent<SliderJoint2D>()->jointTranslation();
  }
  // Frames covering at least one physics step.
  void Steps(int frames = 2) {
    for (int i = 0; i < frames; ++i) engine->Frame();
  }
  // Where the joint went over n frames: first and last, lowest and highest.
  struct Span {
    float first, last, lo, hi;
  };
  Span Run(int frames) {
    Span s{Position(), 0, 1e9f, -1e9f};
    for (int i = 0; i < frames; ++i) {
      engine->Frame();
      s.lo = std::min(s.lo, Position());
      s.hi = std::max(s.hi, Position());
    }
    s.last = Position();
    return s;
  }
};

// Every driver through its stick: held at 0 untouched, the full speed at
// once in each direction, a flip without lifting, 0 on release; the scene's
// torque kept; the "Aya" line only from the drivers that say it.
TEST_F(JoystickDriveTest, EveryDriverRunsItsJointFromItsStick) {
  for (const DriverCase& c : kDrivers) {
    SCOPED_TRACE(c.type);
    JoystickDrive* d = MakeArm(c.type, c.slider, c.joystick);
    ASSERT_NE(d, nullptr);
    Steps();
    EXPECT_EQ(*Motor(), (JointMotor2D{0, kTorque})) << "untouched";
    DebugLines debug;
    LogCapture log;
    Press(c.push, +1);
    Steps();
    EXPECT_NEAR(Motor()->motorSpeed, c.speed, 1e-5);
    EXPECT_EQ(Motor()->maxMotorTorque, kTorque);
    Flip(c.push, -1);
    Steps();
    EXPECT_NEAR(Motor()->motorSpeed, -c.speed, 1e-5);
    EXPECT_EQ(log.Contains("Aya"), c.saysAya);
    // Someone else changes the joint's torque: frame drivers keep it, step
    // drivers write back the one they loaded.
    Motor()->maxMotorTorque = 55;
    Steps();
    EXPECT_EQ(Motor()->maxMotorTorque, c.perFrame ? 55 : kTorque);
    Lift();
    Steps();
    EXPECT_EQ(Motor()->motorSpeed, 0);
  }
}

// On a limited joint with the physics running: it moves the pushed way,
// stays put when let go, and rests at the limit without shaking.
TEST_F(JoystickDriveTest, EveryDriverMovesWithinLimitsAndHolds) {
  for (const DriverCase& c : kDrivers) {
    SCOPED_TRACE(c.type);
    MakeArm(c.type, c.slider, c.joystick);
    const float limit = c.slider ? kSlideLimit : kAngleLimit;
    const float tolerance = c.slider ? 0.005f : 0.5f;  // units, degrees
    Press(c.push, +1);
    Span moving = Run(30);
    EXPECT_GT((moving.last - moving.first) * std::copysign(1.0f, c.speed), 4 * tolerance);
    Lift();
    engine->Frame();
    Span held = Run(30);
    EXPECT_LT(held.hi - held.lo, tolerance) << "held after release";
    Press(c.push, +1);
    Run(240);  // long enough for the slowest to reach its limit
    Span resting = Run(30);
    EXPECT_NEAR(std::fabs(resting.last), limit, tolerance);
    EXPECT_LE(std::max(std::fabs(resting.lo), std::fabs(resting.hi)), limit + tolerance);
    EXPECT_LT(resting.hi - resting.lo, tolerance / 5) << "shakes at the limit";
    EXPECT_NEAR(Motor()->motorSpeed, c.speed, 1e-5) << "still driven into the limit";
    Lift();
  }
}

TEST_F(JoystickDriveTest, SaysAyaOncePerStepWhileMoving) {
  JoystickDrive* d = MakeArm("LoaderArmControl", false, "World2Level1VirtualJoyStick");
  Press(PushUp, -1);
  engine->Frame();
  DebugLines debug;
  LogCapture log;
  for (int i = 0; i < 50; ++i) d->Step(0.02f);
  EXPECT_EQ(
      std::count_if(log.lines.begin(), log.lines.end(),
                    [](const auto& l) { return l.first == LogLevel::Debug && l.second == "Aya"; }),
      50);
  EXPECT_EQ(Motor()->motorSpeed, -40);
}

TEST_F(JoystickDriveTest, SlideSpeedScalesWithTheStep) {
  JoystickDrive* d = MakeArm("World2Level5ArmMove", true, "World2Level5Virtual5JoyStick");
  Press(PushRight, -1);  // left: ArmDirX +1
  engine->Frame();
  d->Step(0.05f);
  EXPECT_NEAR(Motor()->motorSpeed, 0.5f, 1e-6);
}

// Two segments wired to one stick move together; each output drives its own.
TEST_F(JoystickDriveTest, OneStickDrivesSeveralSegments) {
  StartEngine(Screen());
  OpenScene("Crane", [](Scene& s) {
    Joystick* stick =
        AddJoystick(s, MakeCanvas(s, "Canvas"), "World1Level5VirtualJoyStick", "Stick", kStick);
    for (const char* type : {"World1Level5CraneArmControl", "World1Level5Crane2ArmControl"}) {
      GameObject* seg = s.CreateObject(type);
      seg->AddComponent<Rigidbody2D>()->gravityScale = 0;
      seg->AddComponent<HingeJoint2D>()->motor = {0, kTorque};
      static_cast<JoystickDrive*>(seg->AddComponent(*TypeRegistry::Get().Find(type)))->joyStick =
          Ref<Joystick>(stick);
    }
  });
  auto speed = [&](const char* name) {
    return scene().FindByName(name, false)->GetComponent<HingeJoint2D>()->motor.motorSpeed;
  };
  engine->Frame();
  input().InjectPointerDown(1, AtStick(kStick, {-60, 0}));  // left: arm2Dir -1
  Steps();
  EXPECT_EQ(speed("World1Level5CraneArmControl"), 0);
  EXPECT_EQ(speed("World1Level5Crane2ArmControl"), -20);
  input().InjectPointerMove(1, AtStick(kStick, {-60, -60}));  // and down: armDir +1
  Steps();
  EXPECT_EQ(speed("World1Level5CraneArmControl"), 20);
  EXPECT_EQ(speed("World1Level5Crane2ArmControl"), -20);
}

// A driver without its joystick, or with one of another class, or without a
// joint, says so once and holds.
TEST_F(JoystickDriveTest, BadWiringIsLoggedAndHolds) {
  struct Case {
    const char* what;
    const char* stick;  // null: none
    bool joint;
    const char* logged;
  };
  const Case cases[] = {
      {"no stick", nullptr, true, "\"Arm\" has no joyStick"},
      {"stick of another class", "VirtualJoyStick", true,
       "needs a World2Level1VirtualJoyStick as joyStick, not a VirtualJoyStick"},
      {"no joint", "World2Level1VirtualJoyStick", false, "\"Arm\" has no hinge joint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartEngine(Screen());
    LogCapture log;
    OpenScene("Bad", [&](Scene& s) {
      GameObject* canvas = MakeCanvas(s, "Canvas");
      Joystick* stick = c.stick ? AddJoystick(s, canvas, c.stick, "Stick", kStick) : nullptr;
      GameObject* arm = s.CreateObject("Arm");
      arm->AddComponent<Rigidbody2D>()->gravityScale = 0;
      if (c.joint) arm->AddComponent<HingeJoint2D>()->motor = {3, kTorque};
      arm->AddComponent<LoaderArmControl>()->joyStick = Ref<Joystick>(stick);
    });
    engine->Frame();
    input().InjectPointerDown(1, AtStick(kStick, {0, 60}));  // up: armDir +1 on either class
    Steps();
    EXPECT_TRUE(log.Contains(c.logged));
    auto* d = scene().FindByName("Arm", false)->GetComponent<JoystickDrive>();
    if (c.joint) {
      EXPECT_EQ(Motor()->motorSpeed, 0);
    }
    EXPECT_EQ(d->motor.motorSpeed, c.joint ? 0 : 40);
  }
}

// The table is the whole family: each row a registered driver whose joystick
// class is a stick with the output it reads.
TEST_F(JoystickDriveTest, EveryRowReadsAnOutputOfItsStickClass) {
  ASSERT_EQ(Family<JoystickDrive>::Rows().size(), std::size(kDrivers));
  for (const DriverCase& c : kDrivers) {
    SCOPED_TRACE(c.type);
    const JoystickDriveRow* row = Family<JoystickDrive>::Find(c.type);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->joystick, c.joystick);
    EXPECT_EQ(row->joint == PartJoint::Slider, c.slider);
    const TypeInfo* t = TypeRegistry::Get().Find(c.type);
    ASSERT_TRUE(t && t->create);
    EXPECT_NE(t->FindField("joyStick"), nullptr);
    // The engine calls it on its tick only.
    const bool frame = row->tick == DriveTick::Frame;
    EXPECT_EQ((t->notListening & Component::kUpdate) == 0, frame);
    EXPECT_EQ((t->notListening & Component::kFixedUpdate) == 0, !frame);
    const JoystickRow* stick = Family<Joystick>::Find(row->joystick);
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(std::string(row->output) == stick->first.name ||
                std::string(row->output) == stick->second.name)
        << row->output;
  }
  EXPECT_EQ(Family<JoystickDrive>::Unlisted(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ty::test
