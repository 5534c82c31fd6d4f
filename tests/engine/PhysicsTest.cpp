/*
 * Builds small scenes, runs them for a counted number of physics steps and compares poses,
 * velocities and joint readings with values worked out by hand. Scene contents are made inside the
 * lambda given to OpenScene, and the tests then look objects up by name with Get or
 * GameObject::Find, so names must match on both sides. Time is counted in steps of 0.02 s, which
 * makes Steps(50) one second, and the expected numbers depend on that. Settings changed between
 * steps mostly take effect at the next step, while setter calls such as SetConnectedBody are
 * expected to act at once, so the place of a Steps call is often the point of a test.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/PhysicsTestSupport.h"

namespace ty {

namespace test {
TY_REGISTER(PhysicsProbe) {}
}  // namespace test

namespace {

using test::Get;
using test::MakeCrate;
using test::MakeGround;
using test::PhysicsProbe;
using test::PhysicsTest;

// A one second frame has room for fifty steps of 0.02 s, but the engine must stop at five. The
// probe counts FixedUpdate calls and the world counts its own steps, so the two equal results also
// show one FixedUpdate for each step. Frame is called directly because Steps would keep running
// frames until a chosen count was reached.
TEST_F(PhysicsTest, SlowFrameRunsAtMostFiveSteps) {
  EngineConfig cfg;
  cfg.frameTime = 1.0;
  StartEngine(cfg);
  OpenScene("SlowFrame", [](Scene& s) { s.CreateObject("Probe")->AddComponent<PhysicsProbe>(); });
  engine->Frame();
  EXPECT_EQ(Get<PhysicsProbe>("Probe")->fixedUpdates, 5);
  EXPECT_EQ(physics().stepCount(), 5);
}

// Motor speeds are degrees per second for hinges and wheels and units per
// second for sliders; limits stop them.
TEST_F(PhysicsTest, MotorUnitsAndLimits) {
  // Selects both the scene that is built and the reading taken from it, so a new kind needs a
  // branch in each place.
  enum Kind { Hinge, Slider, Wheel };
  struct Case {
    const char* name;
    Kind kind;
    float speed;
    bool useLimits;
    float min, max;
    float expectLo, expectHi;  // joint angle, slider travel, or car travel after 1 s
  };
  // Free motors run for one second, so a hinge at 90 deg/s should read about 90. A limited one is
  // driven well past its stop: 180 deg/s would reach 180, but the limit holds it near 45. For the
  // car, 300 deg/s is about 5.24 rad/s, times the 0.4 wheel radius about 2.1 units/s. The wide 0.8
  // to 2.5 window leaves room for spinning up and slipping. A negative speed turns the wheels
  // clockwise, which rolls the car to the right.
  const Case cases[] = {
      {"hinge at 90 deg/s", Hinge, 90, false, 0, 0, 87, 93},
      {"hinge at -45 deg/s", Hinge, -45, false, 0, 0, -47, -43},
      {"hinge held at its upper limit", Hinge, 180, true, 0, 45, 43.5f, 46.5f},
      {"hinge held at its lower limit", Hinge, -180, true, -30, 45, -31.5f, -28.5f},
      {"slider at 1 unit/s", Slider, 1, false, 0, 0, 0.97f, 1.03f},
      {"slider held at its upper limit", Slider, 2, true, 0, 0.5f, 0.48f, 0.52f},
      {"slider held at its lower limit", Slider, -2, true, -0.25f, 0.5f, -0.27f, -0.23f},
      {"wheel at -300 deg/s drives the car right", Wheel, -300, false, 0, 0, 0.8f, 2.5f},
      {"wheel at 300 deg/s drives the car left", Wheel, 300, false, 0, 0, -2.5f, -0.8f},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case a scene name of its own. Capturing c by reference works because
    // the case outlives the scene setup.
    OpenScene("Motor" + std::to_string(n++), [&c](Scene& s) {
      JointMotor2D motor{c.speed, 10000};
      if (c.kind == Hinge) {
        GameObject* arm = MakeCrate(s, "Part", {0, 5}, {2, 0.4f});
        // Without gravity the motor and its limits are the only things acting on the arm, so the
        // angle can be compared with speed times time.
        arm->GetComponent<Rigidbody2D>()->gravityScale = 0;
        auto* j = arm->AddComponent<HingeJoint2D>();
        j->useMotor = true;
        j->motor = motor;
        j->useLimits = c.useLimits;
        j->limits = {c.min, c.max};
      } else if (c.kind == Slider) {
        GameObject* block = MakeCrate(s, "Part", {0, 5});
        block->GetComponent<Rigidbody2D>()->gravityScale = 0;
        auto* j = block->AddComponent<SliderJoint2D>();
        j->useMotor = true;
        j->motor = motor;
        j->useLimits = c.useLimits;
        j->limits = {c.min, c.max};
      } else {
        MakeGround(s);
        GameObject* car = MakeCrate(s, "Part", {0, 0.9f}, {2, 0.5f});
        // The wheel centres sit at y 0.4 with radius 0.4, so they start touching the ground, whose
        // top is at 0. The joint anchor is in the car's space: 0.9 - 0.5 = 0.4, the same height as
        // the wheel centre. Changing one of these numbers alone would start the suspension
        // stretched or the wheels buried.
        for (float side : {-0.7f, 0.7f}) {
          GameObject* wheel = s.CreateObject(side < 0 ? "WheelL" : "WheelR");
          wheel->transform().SetLocalPosition({side, 0.4f});
          wheel->AddComponent<Rigidbody2D>();
          wheel->AddComponent<CircleCollider2D>()->radius = 0.4f;
          // The joints live on the car, one for each wheel, with the wheel as the connected body.
          // The motor therefore turns the wheel relative to the car.
          auto* j = car->AddComponent<WheelJoint2D>();
          j->connectedBody = Ref<Rigidbody2D>(wheel->GetComponent<Rigidbody2D>());
          j->anchor = {side, -0.5f};
          j->useMotor = true;
          j->motor = {c.speed, 1000};
        }
      }
    });
    Steps(50);
    float measured = 0;
    if (c.kind == Hinge)
      measured = Get<HingeJoint2D>("Part")->jointAngle();
    else if (c.kind == Slider)
      measured = Get<SliderJoint2D>("Part")->jointTranslation();
    else
      measured = GameObject::Find("Part")->transform().position().x;
    EXPECT_GE(measured, c.expectLo);
    EXPECT_LE(measured, c.expectHi);
  }
}

// Covers a motor switched on with its default record, then given a speed, then switched off. The
// default must hold the arm still; at 100 deg/s, 25 steps or half a second should bring it to 50
// degrees.
TEST_F(PhysicsTest, MotorRecordChangedAtRunTime) {
  OpenScene("MotorRecord", [](Scene& s) {
    GameObject* arm = MakeCrate(s, "Arm", {0, 5}, {2, 0.4f});
    arm->GetComponent<Rigidbody2D>()->gravityScale = 0;
    arm->AddComponent<HingeJoint2D>()->useMotor = true;
  });
  auto* hinge = Get<HingeJoint2D>("Arm");
  Steps(10);
  EXPECT_NEAR(hinge->jointAngle(), 0, 0.5f);
  // The record is copied, edited and assigned back whole, so the change has to be noticed by
  // comparing values and not through a setter.
  JointMotor2D m = hinge->motor;  // the way game code changes it
  m.motorSpeed = 100;
  hinge->motor = m;
  Steps(25);
  EXPECT_NEAR(hinge->jointSpeed(), 100, 1);
  EXPECT_NEAR(hinge->jointAngle(), 50, 3);
  hinge->useMotor = false;
  Rigidbody2D* rb = Get<Rigidbody2D>("Arm");
  // With no gravity the arm would coast on after the motor is off, so its spin is cleared by hand.
  // If the motor were still driving, five steps at 100 deg/s would add 10 degrees, well outside
  // the tolerance of 3.
  rb->SetAngularVelocity(0);
  Steps(5);
  EXPECT_NEAR(hinge->jointAngle(), 50, 3);  // free now: nothing turns it
}

// Joint settings are handed to Box2D only when they change; changes made
// long after the joint was built still land, and a wheel's spring follows
// the masses it carries.
TEST_F(PhysicsTest, JointSettingsChangedLateTakeEffect) {
  // These look the joint up again on each call because RunLateChanges opens a fresh scene for each
  // case, and a pointer kept from an earlier scene would be stale.
  auto hinge = [] { return Get<HingeJoint2D>("Arm"); };
  auto wheel = [] { return Get<WheelJoint2D>("Car"); };
  // Lives outside the cases because the change of the last one stores it and the check of the same
  // case reads it 100 steps later.
  float sagBefore = 0;
  const LateChange cases[] = {
      {"hinge limits switched on",
       [&] {
         hinge()->limits = {0, 20};
         hinge()->useLimits = true;
       },
       [&] { EXPECT_NEAR(hinge()->jointAngle(), 20, 3); }},  // from 200 degrees
      {"hinge motor reversed", [&] { hinge()->motor.motorSpeed = -100; },
       [&] { EXPECT_NEAR(hinge()->jointSpeed(), -100, 1); }},
      {"wheel spring made rigid", [&] { wheel()->suspension.frequency = 0; },
       [&] { EXPECT_NEAR(wheel()->jointTranslation(), 0, 0.02f); }},
      {"wheel four times heavier on the same spring",
       [&] {
         // The sag has to be read before the mass is changed. bodyMass() is the mass the body
         // really has in Box2D, so four times that value is a true fourfold increase whatever the
         // mass field held before.
         sagBefore = wheel()->jointTranslation();
         Get<Rigidbody2D>("Wheel")->mass = 4 * Get<Rigidbody2D>("Wheel")->bodyMass();
       },
       [&] {  // the stiffness grows with the mass, so the sag stays
         // Guards the comparison below, which would mean little if the spring hardly sagged. At a
         // fixed frequency the sag is gravity divided by the squared angular frequency, with no
         // mass in it. Had the stiffness stayed as it was, four times the mass would sag four
         // times as far and miss the 20 percent window.
         EXPECT_LT(sagBefore, -0.05f);
         EXPECT_NEAR(wheel()->jointTranslation(), sagBefore, 0.2f * std::fabs(sagBefore));
       }},
  };
  RunLateChanges(
      "Late", cases,
      [](Scene& s) {
        GameObject* arm = MakeCrate(s, "Arm", {0, 5}, {2, 0.4f});
        arm->GetComponent<Rigidbody2D>()->gravityScale = 0;
        auto* h = arm->AddComponent<HingeJoint2D>();
        h->useMotor = true;
        h->motor = {100, 10000};
        // A car held in the air, its wheel hanging on a soft spring.
        GameObject* car = MakeCrate(s, "Car", {10, 5}, {2, 0.5f});
        // A kinematic car neither falls nor gives way to the spring, so the joint translation
        // depends on the wheel alone.
        car->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        GameObject* w = s.CreateObject("Wheel");
        w->transform().SetLocalPosition({10, 4});
        w->AddComponent<Rigidbody2D>();
        w->AddComponent<CircleCollider2D>()->radius = 0.3f;
        auto* j = car->AddComponent<WheelJoint2D>();
        j->connectedBody = Ref<Rigidbody2D>(w->GetComponent<Rigidbody2D>());
        // From the car at y 5 this anchor lies at y 4, exactly on the wheel centre, so the
        // translation starts at zero and any later reading is sag.
        j->anchor = {0, -1};
        j->suspension.frequency = 1.5f;
        // Critical damping lets the wheel settle without swinging, so it is at rest when the 100
        // settling steps end.
        j->suspension.dampingRatio = 1;
      },
      100, 100);
}

// Moves a hinge from a travelling carrier to a fixed post, first through the setter, which must
// rebuild the joint immediately, then by writing the field, which may wait for the next step. The
// carrier keeps moving throughout, so where the pivot goes tells which body holds it.
TEST_F(PhysicsTest, ChangingConnectedBodyRebuildsTheJoint) {
  OpenScene("Reconnect", [](Scene& s) {
    GameObject* a = s.CreateObject("Carrier");
    a->transform().SetLocalPosition({0, 5});
    auto* rbA = a->AddComponent<Rigidbody2D>();
    rbA->bodyType = RigidbodyType2D::Kinematic;
    rbA->SetVelocity({1, 0});
    GameObject* b = s.CreateObject("Post");
    b->transform().SetLocalPosition({10, 5});
    b->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    GameObject* bob = MakeCrate(s, "Bob", {0, 3}, {0.5f, 0.5f});
    auto* hinge = bob->AddComponent<HingeJoint2D>();
    // The bob is at y 3, so this puts the pivot at (0, 5), the centre of the carrier. The test
    // relies on that when it measures the distance between pivot and carrier.
    hinge->anchor = {0, 2};
    hinge->connectedBody = Ref<Rigidbody2D>(rbA);
  });
  auto* hinge = Get<HingeJoint2D>("Bob");
  Transform& bob = GameObject::Find("Bob")->transform();
  Transform& carrier = GameObject::Find("Carrier")->transform();
  auto pivot = [&] { return bob.TransformPoint(hinge->anchor).xy(); };
  Steps(50);
  EXPECT_NEAR(Vec2::Distance(pivot(), carrier.position().xy()), 0, 0.02f);  // carried along

  // Saved before the switch because pivot() follows the bob's current pose. The carrier moves 1
  // unit/s, so after 50 steps this is near x = 1.
  Vec2 switchedAt = pivot();
  hinge->SetConnectedBody(Get<Rigidbody2D>("Post"));
  ASSERT_NE(hinge->joint(), nullptr);
  EXPECT_EQ(hinge->joint()->GetBodyB(), Get<Rigidbody2D>("Post")->body());
  // The connected anchor is expressed in the post's space. With the post at x 10 and the pivot
  // near 1 it comes out near -9; the joint must keep the pivot where it is and not pull the bob
  // over to the post.
  EXPECT_NEAR(hinge->connectedAnchor.x, switchedAt.x - 10, 1e-3f);  // measured where it was
  Steps(50);
  EXPECT_NEAR(Vec2::Distance(pivot(), switchedAt), 0, 0.02f);  // hangs from the post now
  // In the second second the carrier covers another unit while the pivot stays put, which shows
  // that the old connection is really gone.
  EXPECT_GT(carrier.position().x - switchedAt.x, 0.9f);

  // Writing the field directly is picked up at the next step.
  hinge->connectedBody = Ref<Rigidbody2D>(Get<Rigidbody2D>("Carrier"));
  Steps(1);
  EXPECT_EQ(hinge->joint()->GetBodyB(), Get<Rigidbody2D>("Carrier")->body());
}

// Distinguishes two kinds of empty connection. A connected body that was destroyed must leave the
// joint off, whereas an explicit null means the world and builds a joint.
TEST_F(PhysicsTest, DestroyedConnectedBodyLeavesTheJointOff) {
  OpenScene("Orphan", [](Scene& s) {
    GameObject* post = s.CreateObject("Post");
    post->transform().SetLocalPosition({0, 5});
    post->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    GameObject* bob = MakeCrate(s, "Bob", {0, 4}, {0.5f, 0.5f});
    auto* rope = bob->AddComponent<DistanceJoint2D>();
    rope->connectedBody = Ref<Rigidbody2D>(post->GetComponent<Rigidbody2D>());
  });
  auto* rope = Get<DistanceJoint2D>("Bob");
  Transform& bob = GameObject::Find("Bob")->transform();
  Steps(10);
  // Nothing sets the distance here, so it was measured when the joint was built: from the bob at y
  // 4 to the post at y 5.
  EXPECT_NEAR(rope->distance, 1, 1e-3f);
  EXPECT_NEAR(bob.position().y, 4, 0.02f);
  GameObject::Destroy(GameObject::Find("Post"));
  Steps(25);
  EXPECT_EQ(rope->joint(), nullptr);
  EXPECT_LT(bob.position().y, 3.5f);  // falls instead of hanging from the world
  rope->SetConnectedBody(nullptr);    // now the world, on purpose
  ASSERT_NE(rope->joint(), nullptr);
  float y = bob.position().y;
  Steps(25);
  // The bob is already falling when it is caught. Left free it would drop further than the half
  // unit or more it lost in the previous 25 steps, so staying within 0.3 shows that the new joint
  // holds.
  EXPECT_GT(bob.position().y, y - 0.3f);
}

// A holder lets go by connecting its joint to its own body: the load falls
// with no error, and connecting to the load again holds it at once, from
// the pose it has then.
TEST_F(PhysicsTest, JointOnItsOwnBodyIsFreeUntilConnectedAgain) {
  enum Kind { Hinge, Slider, Wheel, Distance };
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {{"hinge", Hinge}, {"slider", Slider}, {"wheel", Wheel}, {"distance", Distance}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene("LetGo" + std::to_string(n++), [&c](Scene& s) {
      GameObject* hook = s.CreateObject("Hook");
      hook->transform().SetLocalPosition({0, 5});
      hook->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
      // Held as the base type so that connecting, letting go and catching again run through the
      // same code for the four kinds.
      Joint2D* j = nullptr;
      if (c.kind == Hinge) {
        j = hook->AddComponent<HingeJoint2D>();
      } else if (c.kind == Slider) {
        auto* slider = hook->AddComponent<SliderJoint2D>();
        // Turns the sliding axis upright, along the direction of the fall. Without limits the load
        // would simply slide down, so the limits are switched on and their default range has to
        // hold it.
        slider->angle = 90;
        slider->useLimits = true;
        j = slider;
      } else if (c.kind == Wheel) {
        auto* wheel = hook->AddComponent<WheelJoint2D>();
        wheel->suspension.frequency = 0;  // a rigid axle
        j = wheel;
      } else {
        j = hook->AddComponent<DistanceJoint2D>();
      }
      j->connectedBody =
          Ref<Rigidbody2D>(MakeCrate(s, "Load", {0, 4})->GetComponent<Rigidbody2D>());
    });
    auto* joint = Get<Joint2D>("Hook");
    Rigidbody2D* hook = Get<Rigidbody2D>("Hook");
    Rigidbody2D* load = Get<Rigidbody2D>("Load");
    Steps(20);
    EXPECT_NEAR(load->position().y, 4, 0.05f);  // held

    // Started before the joint lets go, so an error logged while it is connected to its own body
    // is caught by the loop further down.
    test::LogCapture log;
    joint->SetConnectedBody(hook);
    EXPECT_EQ(joint->joint(), nullptr);
    // Spins the load while it falls. Over the 22 free steps it turns about 40 degrees, so the
    // hinge reads zero after the reconnect only if its reference angle is taken afresh.
    load->SetAngularVelocity(90);
    Steps(20);
    float dropped = load->position().y;
    EXPECT_LT(dropped, 3.4f);                       // falls freely
    joint->connectedBody = Ref<Rigidbody2D>(hook);  // written directly: still free
    // A direct write is looked at during stepping, so steps must pass before it can be shown that
    // no joint was built from it.
    Steps(2);
    EXPECT_EQ(joint->joint(), nullptr);
    EXPECT_LT(load->position().y, dropped - 0.1f);
    for (auto& [level, line] : log.lines) EXPECT_TRUE(level != LogLevel::Error) << line;

    joint->SetConnectedBody(load);
    ASSERT_NE(joint->joint(), nullptr);  // at once, not at the next step
    if (c.kind == Hinge) {
      EXPECT_NEAR(static_cast<HingeJoint2D*>(joint)->jointAngle(), 0, 0.1f);  // a new zero
    }
    // Read right after the reconnect, before a step can move the load. It still carries its fall
    // speed at that moment, which is why the tolerance is wider than the 0.05 used at the start.
    float caught = load->position().y;
    Steps(20);
    EXPECT_NEAR(load->position().y, caught, 0.15f);  // holds again where it was caught
  }
}

// Two bobs differ only in maxDistanceOnly and in the side they hang on. With it set, the distance
// is an upper bound that pulls but never pushes; without it, the length is kept in both
// directions.
TEST_F(PhysicsTest, RopeGoesSlackButNeverLonger) {
  OpenScene("Rope", [](Scene& s) {
    GameObject* post = s.CreateObject("Post");
    post->transform().SetLocalPosition({0, 5});
    post->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    for (bool rope : {true, false}) {
      GameObject* bob = MakeCrate(s, rope ? "Rope" : "Rod", {rope ? -1.0f : 1.0f, 3}, {0.4f, 0.4f});
      auto* j = bob->AddComponent<DistanceJoint2D>();
      j->connectedBody = Ref<Rigidbody2D>(post->GetComponent<Rigidbody2D>());
      // With automatic measuring left on, the starting distance would take the place of the 3 set
      // below and neither bob would have to move.
      j->autoConfigureDistance = false;
      j->distance = 3;
      j->maxDistanceOnly = rope;
    }
  });
  // Both start about 2.2 from the post: the rope lets its bob fall until
  // taut; the rod pushes its bob out to length 3 at once.
  Steps(5);
  // Five steps are too short for a fall to full length, so a rope already near 3 would have been
  // pushed out like the rod.
  EXPECT_LT(Get<DistanceJoint2D>("Rope")->currentDistance(), 2.99f);
  EXPECT_NEAR(Get<DistanceJoint2D>("Rod")->currentDistance(), 3, 0.05f);
  Steps(100);
  EXPECT_LT(Get<DistanceJoint2D>("Rope")->currentDistance(), 3.05f);
  // A winch shortens it at run time.
  Get<DistanceJoint2D>("Rope")->distance = 1.5f;
  Steps(100);
  // Checks both sides: the bob is hauled up from about 3 and then hangs taut, so the distance ends
  // at the new length and not merely below it.
  EXPECT_NEAR(Get<DistanceJoint2D>("Rope")->currentDistance(), 1.5f, 0.05f);
}

// Game code that moves a transform teleports the body at the next step.
TEST_F(PhysicsTest, TransformMovesAreTeleports) {
  OpenScene("Teleport", [](Scene& s) {
    MakeCrate(s, "Crate", {0, 5});
    GameObject* wall = s.CreateObject("Wall");
    wall->AddComponent<BoxCollider2D>();
    GameObject* car = MakeCrate(s, "Car", {0, 10}, {2, 0.5f});
    car->GetComponent<Rigidbody2D>()->gravityScale = 0;
    GameObject* wheel = s.CreateObject("Wheel", car);
    // Local to the car, so in the world the wheel starts at (1, 9.5), the same point as the joint
    // anchor.
    wheel->transform().SetLocalPosition({1, -0.5f});
    wheel->AddComponent<Rigidbody2D>()->gravityScale = 0;
    wheel->AddComponent<CircleCollider2D>()->radius = 0.3f;
    auto* j = car->AddComponent<WheelJoint2D>();
    j->connectedBody = Ref<Rigidbody2D>(wheel->GetComponent<Rigidbody2D>());
    j->anchor = {1, -0.5f};
  });
  // Lets the crate gather fall speed first. The single step after the teleport adds just a sixth
  // of the final speed, so the velocity check below fails if the move resets it.
  Steps(5);
  Transform& crate = GameObject::Find("Crate")->transform();
  crate.SetPosition({10, 3});
  crate.SetRotation(45);
  GameObject::Find("Wall")->transform().SetPosition({20, 0});
  GameObject::Find("Car")->transform().Translate({30, 0});  // the wheel goes along
  Steps(1);
  auto* rb = Get<Rigidbody2D>("Crate");
  EXPECT_NEAR(rb->position().x, 10, 1e-3f);
  EXPECT_NEAR(rb->position().y, 3, 0.05f);
  EXPECT_NEAR(rb->rotation(), 45, 0.1f);
  EXPECT_LT(rb->velocity().y, -0.5f);  // velocity survives a teleport
  EXPECT_EQ(Physics2D::OverlapPoint({20, 0}), Get<BoxCollider2D>("Wall"));
  // The wall began at the origin, so an empty query there shows that its collider moved and was
  // not left behind.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  auto* wheel = Get<Rigidbody2D>("Wheel");
  EXPECT_NEAR(wheel->position().x, 31, 0.02f);
  // If the car's body had moved without the wheel's, the joint would have had to close a gap of 30
  // units and the wheel would have left this step at high speed.
  EXPECT_LT(wheel->velocity().Length(), 0.5f);  // not yanked back by its joint
}

// Box2D works in world space while the crate's transform is local to a moved, turned and scaled
// holder. The local (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and shifted to (5,
// 7), the height expected before the first step. Writing back has to undo the same chain.
TEST_F(PhysicsTest, PoseIsWrittenBackUnderAParent) {
  OpenScene("WriteBack", [](Scene& s) {
    GameObject* holder = s.CreateObject("Holder");
    holder->transform().SetLocalPosition({5, 5});
    holder->transform().SetLocalRotation(90);
    holder->transform().SetLocalScale({2, 2, 1});
    GameObject* crate = MakeCrate(s, "Crate", {1, 0}, {0.5f, 0.5f}, holder);
    crate->GetComponent<Rigidbody2D>()->SetAngularVelocity(90);
  });
  Transform& crate = GameObject::Find("Crate")->transform();
  EXPECT_NEAR(Get<Rigidbody2D>("Crate")->position().y, 7, 1e-4f);
  Steps(10);
  auto* rb = Get<Rigidbody2D>("Crate");
  EXPECT_NEAR(crate.position().x, rb->position().x, 1e-4f);
  EXPECT_NEAR(crate.position().y, rb->position().y, 1e-4f);
  EXPECT_NEAR(crate.rotation(), rb->rotation(), 1e-3f);
  // Shows that the crate did fall; the comparisons above would also hold if nothing had moved.
  EXPECT_LT(rb->position().y, 6.9f);
  Transform& holder = GameObject::Find("Holder")->transform();
  // Exact comparison is intended: writing back a child's pose must not touch its parent at all.
  EXPECT_EQ(holder.position(), (Vec3{5, 5, 0}));
  EXPECT_EQ(holder.rotation(), 90);
}

// The same call works in two ways. A kinematic body is given the velocity that reaches the target
// in one step, so contacts feel the motion, while a dynamic body is put at the target and keeps
// its own velocity.
TEST_F(PhysicsTest, MovePositionKinematicUsesVelocityDynamicIsPlaced) {
  OpenScene("MovePosition", [](Scene& s) {
    GameObject* pad = s.CreateObject("Pad");
    auto* rb = pad->AddComponent<Rigidbody2D>();
    rb->bodyType = RigidbodyType2D::Kinematic;
    // Half the height is 0.1, and the one unit crate at y 0.6 has its underside at 0.1, so the
    // rider starts resting on the pad.
    pad->AddComponent<BoxCollider2D>()->size = {2, 0.2f};
    MakeCrate(s, "Rider", {0, 0.6f});
    MakeCrate(s, "Crate", {10, 5});
  });
  auto* pad = Get<Rigidbody2D>("Pad");
  Steps(20);  // the rider settles on the pad
  // Counting from 1 puts each target 0.04 units and 0.4 degrees beyond the last, which amounts to
  // 2 units/s and 20 deg/s. A move serves one step, so it is requested again before each Steps(1).
  for (int i = 1; i <= 25; ++i) {
    pad->MovePosition({0.04f * static_cast<float>(i), 0});
    pad->MoveRotation(0.4f * static_cast<float>(i));
    Steps(1);
    EXPECT_NEAR(pad->position().x, 0.04f * static_cast<float>(i), 1e-4f);
    EXPECT_NEAR(pad->rotation(), 0.4f * static_cast<float>(i), 1e-3f);
    EXPECT_EQ(pad->velocity(), (Vec2{}));  // the move's velocity lasts one step
  }
  // Moving by velocity drags the rider along by friction; a teleport would not.
  EXPECT_GT(Get<Rigidbody2D>("Rider")->position().x, 0.25f);

  auto* crate = Get<Rigidbody2D>("Crate");
  crate->MovePosition({-10, 8});
  Steps(1);
  EXPECT_NEAR(crate->position().x, -10, 1e-4f);
  // The crate is placed at y 8 and then falls for the rest of that step, hence its velocity times
  // the 0.02 s step length.
  EXPECT_NEAR(crate->position().y, 8 + crate->velocity().y * 0.02f, 0.01f);  // keeps falling
}

// The 2 by 1 box has mass 2 and is centred at x = 1 because of its offset. An override of 5 must
// scale the inertia by 5 / 2 = 2.5 and leave the centre alone, and a custom centre must in turn
// leave the mass alone.
TEST_F(PhysicsTest, MassOverrideKeepsCentreOfMass) {
  OpenScene("Mass", [](Scene& s) {
    GameObject* slab = s.CreateObject("Slab");
    slab->AddComponent<Rigidbody2D>()->gravityScale = 0;
    auto* box = slab->AddComponent<BoxCollider2D>();
    box->size = {2, 1};
    box->offset = {1, 0};
  });
  auto* rb = Get<Rigidbody2D>("Slab");
  EXPECT_NEAR(rb->bodyMass(), 2, 1e-4f);
  EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-4f);
  // Taken before the override, as the later check compares against this original value.
  float inertia = rb->inertia();
  rb->mass = 5;
  Steps(1);
  EXPECT_NEAR(rb->bodyMass(), 5, 1e-4f);
  EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-4f);
  EXPECT_NEAR(rb->inertia(), inertia * 2.5f, 1e-3f);

  rb->SetCenterOfMass({0, -0.5f});
  EXPECT_FALSE(rb->autoCenterOfMass);
  EXPECT_NEAR(rb->worldCenterOfMass().y, -0.5f, 1e-4f);
  EXPECT_NEAR(rb->bodyMass(), 5, 1e-4f);
  // A push through the centre of mass does not turn it.
  rb->AddForceAtPosition({10, 0}, rb->worldCenterOfMass(), ForceMode2D::Impulse);
  Steps(1);
  // An impulse of 10 on a mass of 5 gives 2 units/s.
  EXPECT_NEAR(rb->velocity().x, 2, 1e-3f);
  EXPECT_NEAR(rb->angularVelocity(), 0, 1e-3f);
  // A collider added later keeps the custom centre and the mass.
  GameObject::Find("Slab")->AddComponent<CircleCollider2D>()->offset = {-3, 0};
  // No step runs after the circle is added, so its effect on the mass data has to be right
  // immediately. Counted in, it would pull the centre towards x = -3 and raise the mass.
  EXPECT_NEAR(rb->centerOfMass().y, -0.5f, 1e-4f);
  EXPECT_NEAR(rb->bodyMass(), 5, 1e-4f);
}

// While switched off, the body must not fall or be found by queries, yet a transform move made in
// that time must still count when it returns.
TEST_F(PhysicsTest, SimulatedOffFreezesTheBody) {
  OpenScene("Simulated", [](Scene& s) { MakeCrate(s, "Crate", {0, 5}); });
  auto* rb = Get<Rigidbody2D>("Crate");
  rb->simulated = false;
  Steps(10);
  EXPECT_NEAR(rb->position().y, 5, 1e-5f);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 5}), nullptr);
  GameObject::Find("Crate")->transform().SetPosition({3, 6});  // moved while off
  // Runs a step with the body still off, so the move has to be taken up in that state and not
  // together with the switch back on.
  Steps(1);
  rb->simulated = true;
  Steps(10);
  EXPECT_NEAR(rb->position().x, 3, 1e-4f);
  EXPECT_LT(rb->position().y, 5.9f);
  // Bounds the fall from below: a body that resumed at its old height of 5 would already be under
  // it.
  EXPECT_GT(rb->position().y, 5.0f);
}

// Body and collider settings are handed to Box2D only when they change; a
// change long after the first step still lands at the next one.
TEST_F(PhysicsTest, BodySettingsChangedLateTakeEffect) {
  struct Case {
    const char* name;
    std::function<void(Rigidbody2D&, BoxCollider2D&)> change;
    std::function<void(Rigidbody2D&)> check;  // after one more second
  };
  // Left alone, the crate would land on the shelf and rest with its centre at 90.5, half a unit
  // above the top at 90. The checks are read against that: above 90.6 it has bounced, and below 90
  // it has fallen through.
  const Case cases[] = {
      {"gravity turned upwards", [](Rigidbody2D& rb, BoxCollider2D&) { rb.gravityScale = -1; },
       [](Rigidbody2D& rb) { EXPECT_GT(rb.velocity().y, 5); }},
      {"made static",
       [](Rigidbody2D& rb, BoxCollider2D&) { rb.bodyType = RigidbodyType2D::Static; },
       [](Rigidbody2D& rb) { EXPECT_EQ(rb.velocity().y, 0); }},
      {"heavy drag", [](Rigidbody2D& rb, BoxCollider2D&) { rb.linearDrag = 50; },
       [](Rigidbody2D& rb) { EXPECT_GT(rb.velocity().y, -0.5f); }},
      {"switched off", [](Rigidbody2D& rb, BoxCollider2D&) { rb.simulated = false; },
       [](Rigidbody2D& rb) { EXPECT_GT(rb.position().y, 90); }},
      {"rotation frozen", [](Rigidbody2D& rb, BoxCollider2D&) { rb.freezeRotation = true; },
       [](Rigidbody2D& rb) { EXPECT_TRUE(rb.body()->IsFixedRotation()); }},
      {"continuous detection", [](Rigidbody2D& rb, BoxCollider2D&) {
         rb.collisionDetectionMode = CollisionDetectionMode2D::Continuous;
       },
       [](Rigidbody2D& rb) { EXPECT_TRUE(rb.body()->IsBullet()); }},
      {"switched off with its component",
       [](Rigidbody2D& rb, BoxCollider2D&) { rb.SetEnabled(false); },
       [](Rigidbody2D& rb) {
         EXPECT_FALSE(rb.body()->IsEnabled());
         EXPECT_GT(rb.position().y, 90.5f);
       }},
      {"component switched off and on again",
       [this](Rigidbody2D& rb, BoxCollider2D&) {
         rb.SetEnabled(false);
         // Keeps the component off through real steps, so that the two switches do not cancel out
         // between one step and the next. The crate must then go on to land, which shows that its
         // collider came back too.
         Steps(3);
         rb.SetEnabled(true);
       },
       [](Rigidbody2D& rb) {
         EXPECT_TRUE(rb.body()->IsEnabled());
         EXPECT_NEAR(rb.velocity().y, 0, 0.5f);  // landed on the shelf
       }},
      {"object deactivated and activated again",
       [this](Rigidbody2D& rb, BoxCollider2D&) {
         rb.gameObject()->SetActive(false);
         // The same pause as for the component, this time with the whole object inactive, so body
         // and collider go off and on together.
         Steps(3);
         rb.gameObject()->SetActive(true);
       },
       [](Rigidbody2D& rb) {
         EXPECT_TRUE(rb.body()->IsEnabled());
         EXPECT_NEAR(rb.velocity().y, 0, 0.5f);
       }},
      {"collider made a trigger", [](Rigidbody2D&, BoxCollider2D& box) { box.isTrigger = true; },
       [](Rigidbody2D& rb) { EXPECT_LT(rb.position().y, 90); }},  // falls through the shelf
      {"collider made bouncy", [](Rigidbody2D&, BoxCollider2D& box) { box.bounciness = 1; },
       [](Rigidbody2D& rb) { EXPECT_GT(rb.position().y, 90.6f); }},  // bounces off the shelf
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene("LateBody" + std::to_string(n++), [](Scene& s) {
      MakeGround(s, 90, 4, "Shelf");
      MakeCrate(s, "Crate", {0, 95});
    });
    auto* rb = Get<Rigidbody2D>("Crate");
    Steps(40);  // falling, just above the shelf
    // Confirms that the crate has not landed and is moving fast, since several checks would prove
    // little on a crate already at rest. A failure here ends the whole test, not just this case.
    ASSERT_GT(rb->position().y, 90.5f);
    ASSERT_LT(rb->velocity().y, -5);
    c.change(*rb, *Get<BoxCollider2D>("Crate"));
    Steps(50);
    c.check(*rb);
  }
}

// Components may outlive the engine's physics world (an object kept past its
// scene); they must let go of Box2D without touching it.
TEST_F(PhysicsTest, ComponentsOutlivingTheWorldAreSafe) {
  OpenScene("Outlive", [](Scene& s) {
    GameObject* a = MakeCrate(s, "Keep", {0, 5});
    // Made a child of the first crate so that detaching that root takes both bodies and the joint
    // between them along.
    GameObject* b = MakeCrate(s, "Other", {2, 5}, {1, 1}, a);
    b->AddComponent<HingeJoint2D>()->connectedBody =
        Ref<Rigidbody2D>(a->GetComponent<Rigidbody2D>());
  });
  Steps(2);
  GameObject* keep = GameObject::Find("Keep");
  // Has to come before the engine is reset: it takes shared ownership of the objects out of the
  // scene, which keeps them alive afterwards.
  std::shared_ptr<GameObject> held = scene().DetachRoot(keep);
  engine.reset();
  EXPECT_EQ(held->GetComponentInChildren<HingeJoint2D>(true)->joint(), nullptr);
  // Dropped explicitly so that the components are destroyed inside the test, after the world.
  held.reset();
}

}  // namespace
}  // namespace ty
