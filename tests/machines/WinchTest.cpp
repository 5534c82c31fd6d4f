/*
 * Drives the winch components through real physics steps and checks trolley speed, rope length,
 * the joint's collision flag and the log. The stick-driven winches get a scene from Build(), which
 * hangs a hook on a distance joint with Hook(); the tests then write the stick's outputs, advance
 * with Steps() and read the bodies back through Trolley() and Rope(). The button winches reuse
 * Hook() but are called by method name and advance by whole frames. Two further components are
 * covered at the end: the one that draws the rope's line and the one that notes a picker standing
 * on bricks. Objects are looked up by name in the running scene, so the names given at building
 * time have to match those the helpers ask for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "machines/Winch.h"
#include "tests/controls/JoystickFixture.h"
#include "tests/engine/PhysicsTestSupport.h"

namespace {

using ty::GameObject;
using ty::Vec2;
// Expected speeds and lengths are multiples of this, so it has to equal the fixed step that
// Steps() advances by.
constexpr float kDt = 0.02f;

// One row per stick-driven winch. The type is a registry name, so the table can mix classes that
// share the TrolleyWinch base; the joystick is the class that type accepts.
struct Driver {
  const char* type;
  const char* joystick;
  const char* rope;  // the rope's object
  // Speed is stick output times kDt times this: at full stick 50 gives 0.02 * 50 = 1 unit a
  // second, 40 gives 0.8.
  float factor;
  // Null in either log field means the type is expected to write no such line, and the log test
  // then wants a count of 0.
  const char* movingLog;
  const char* windingLog;
};
// Tests that need a single driver take the first row and rely on its stick class and on its hook
// being called Picker, so keep it in front.
const std::vector<Driver> kDrivers = {
    {"MainScene", "Virtual1JoyStick", "Picker", 50, nullptr, nullptr},
    {"CylincerMainScene", "World2Level3VirtualJoyStick", "PickerTower", 50, "A raha ahi", "Ok"},
    {"World2Level4MainScene", "World2Level4Virtual1JoyStick", "Picker", 40, nullptr, nullptr},
};

// A kinematic trolley "Trolley" carrying the driver (turned by angle), and
// a weightless hook on a rope 1 long below it; the stick's outputs are set
// directly.
class WinchTest : public ty::test::PhysicsTest {
 protected:
  // Starts a fresh engine on each call, so a loop over drivers carries nothing from one row to the
  // next, and pointers taken before a call must not be used after it. A non-null stick replaces
  // the joystick class while the trolley keeps its own type, which is how a mismatch is set up.
  // The single step before returning lets the winch's start-up work run.
  TrolleyWinch* Build(const Driver& d, float angle = 0, const char* stick = nullptr) {
    StartEngine();
    OpenScene("Winch", [=](ty::Scene& s) {
      Joystick* j = ty::test::AddJoystick(s, ty::test::MakeCanvas(s, "Canvas"),
                                          stick ? stick : d.joystick, "Stick", {0, 0});
      GameObject* trolley = s.CreateObject("Trolley");
      trolley->transform().SetLocalRotation(angle);
      trolley->AddComponent<ty::Rigidbody2D>()->bodyType = ty::RigidbodyType2D::Kinematic;
      auto* w =
          static_cast<TrolleyWinch*>(trolley->AddComponent(*ty::TypeRegistry::Get().Find(d.type)));
      w->joyStick = ty::Ref<Joystick>(j);
      Hook(s, d.rope, trolley);
    });
    Steps(1);
    return GameObject::Find("Trolley")->GetComponent<TrolleyWinch>();
  }
  // The top must already have its rigid body and stand at the origin: the hook is placed 1 below
  // it, equal to the joint's distance, so the joint starts satisfied and doesn't pull the hook
  // about in the first step.
  static void Hook(ty::Scene& s, const char* name, GameObject* top) {
    GameObject* hook = ty::test::MakeCrate(s, name, {0, -1}, {0.3f, 0.3f});
    // Without gravity the hook doesn't fall or swing by itself, so changes in the rope come from
    // the winch.
    hook->GetComponent<ty::Rigidbody2D>()->gravityScale = 0;
    auto* rope = hook->AddComponent<ty::DistanceJoint2D>();
    rope->connectedBody = ty::Ref<ty::Rigidbody2D>(top->GetComponent<ty::Rigidbody2D>());
    // Left on, this would derive the length from the bodies' positions and replace the one set on
    // the next line.
    rope->autoConfigureDistance = false;
    rope->distance = 1;
    rope->enableCollision = true;  // the winch switches it off
  }
  static Joystick* Stick() { return GameObject::Find("Stick")->GetComponent<Joystick>(); }
  static ty::DistanceJoint2D* Rope(const char* name) {
    return GameObject::Find(name)->GetComponent<ty::DistanceJoint2D>();
  }
  static ty::Rigidbody2D* Trolley() {
    return GameObject::Find("Trolley")->GetComponent<ty::Rigidbody2D>();
  }
};

// Checks both that a pushed stick sets the speed along the trolley's own axis and that a centred
// one sets it to zero, whatever it was.
TEST_F(WinchTest, TrolleyFollowsTheStickAlongTheDriverAndNeverCoasts) {
  for (const Driver& d : kDrivers)
    for (float angle : {0.0f, 90.0f}) {
      SCOPED_TRACE(std::string(d.type) + " at " + std::to_string(angle));
      Build(d, angle);
      Stick()->firstOutput = -1;  // RodDir
      Steps(1);
      // The local x axis is turned by the trolley's angle. For factor 50 the speed is -1 * 0.02 *
      // 50 = -1, so the result is (-1, 0) at 0 degrees and (0, -1) at 90.
      const Vec2 want = Vec2::Rotate({1, 0}, angle) * (-1 * kDt * d.factor);
      EXPECT_NEAR(Trolley()->velocity().x, want.x, 1e-4f);
      EXPECT_NEAR(Trolley()->velocity().y, want.y, 1e-4f);
      Stick()->firstOutput = 0;
      // A speed the winch did not set: one step with the stick centred has to replace it by
      // exactly zero, where a winch that merely stopped writing would let the trolley drift on.
      Trolley()->SetVelocity({3, 3});
      Steps(1);
      EXPECT_EQ(Trolley()->velocity(), (Vec2{0, 0}));
    }
}

// The two directions differ: winding up is limited by kShortestRope, paying out has no limit in
// the length reached here.
TEST_F(WinchTest, RopeShortensToItsShortestAndGrowsWithoutEnd) {
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.type);
    Build(d);
    ty::DistanceJoint2D* rope = Rope(d.rope);
    Stick()->secondOutput = -1;  // stick up: the hook rises
    std::vector<float> lengths;
    for (int i = 0; i < 6; ++i) {
      Steps(1);
      lengths.push_back(rope->distance);
    }
    const float m = TrolleyWinch::kShortestRope;
    // With kDt 0.02 the first three steps give 0.98, 0.96 and 0.94. The fourth would be 0.92, but
    // the length is put back to m instead. With the stick still held it then goes one step below m
    // and back again, so it alternates between m and m - kDt rather than standing still.
    const std::vector<float> want = {1 - kDt, 1 - 2 * kDt, 1 - 3 * kDt, m, m - kDt, m};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(lengths[i], want[i], 1e-5f) << i;
    Stick()->secondOutput = 1;
    // Setting the length back to 1 makes the next figure easy to derive: 100 steps of 0.02 add 2,
    // giving 3. The tolerance is wider there because a hundred float additions gather rounding
    // error.
    rope->distance = 1;
    Steps(100);
    EXPECT_NEAR(rope->distance, 3, 1e-3f);
  }
}

// A slack-capable rope whose hook rests on the ground stops paying out, so
// winding up lifts the hook at once.
TEST_F(WinchTest, RopeRestingOnTheGroundGathersNoSlack) {
  // The same scene runs with both joint kinds, since only the slack-capable one is expected to
  // stop growing.
  for (bool slack : {false, true}) {
    SCOPED_TRACE(slack ? "rope" : "rod");
    StartEngine();
    OpenScene("Slack", [slack](ty::Scene& s) {
      ty::test::MakeGround(s, 0);
      Joystick* j = ty::test::AddJoystick(s, ty::test::MakeCanvas(s, "Canvas"),
                                          "Virtual1JoyStick", "Stick", {0, 0});
      GameObject* trolley = s.CreateObject("Trolley");
      // The trolley is 2 above the ground and the hook's centre 1 above it. A crate 0.3 high rests
      // with its centre at 0.15, so the rope spans about 1.85 when the hook lies down.
      trolley->transform().SetLocalPosition({0, 2});
      trolley->AddComponent<ty::Rigidbody2D>()->bodyType = ty::RigidbodyType2D::Kinematic;
      trolley->AddComponent<MainScene>()->joyStick = ty::Ref<Joystick>(j);
      GameObject* hook = ty::test::MakeCrate(s, "Picker", {0, 1}, {0.3f, 0.3f});
      auto* rope = hook->AddComponent<ty::DistanceJoint2D>();
      rope->connectedBody = ty::Ref<ty::Rigidbody2D>(trolley->GetComponent<ty::Rigidbody2D>());
      rope->autoConfigureDistance = false;
      rope->distance = 1;
      // When set, the joint limits only the largest distance and lets the bodies come closer, so a
      // rope paid out too far would hang slack. When clear, it holds the distance exactly, like a
      // rod.
      rope->maxDistanceOnly = slack;
    });
    Stick()->secondOutput = 1;  // down
    // The 100 steps ask for 2 units of rope, far more than the way down, so a rope that kept
    // paying out would show 3.
    Steps(100);                 // the hook reaches the ground after some 0.85 units
    ty::DistanceJoint2D* rope = Rope("Picker");
    if (slack)
      EXPECT_LT(rope->distance, 1.9f + kDt);
    else
      EXPECT_NEAR(rope->distance, 3, 1e-3f);  // a rigid one keeps growing
  }
}

// Hook() starts with the flag on, so finding it off after Build() shows that an idle winch clears
// it, not that it was off by default.
TEST_F(WinchTest, JoinedBodiesCollideOnlyWhileWinding) {
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.type);
    Build(d);
    ty::DistanceJoint2D* rope = Rope(d.rope);
    EXPECT_FALSE(rope->enableCollision);
    Stick()->secondOutput = 1;
    Steps(1);
    EXPECT_TRUE(rope->enableCollision);
    Stick()->secondOutput = 0;
    Steps(1);
    EXPECT_FALSE(rope->enableCollision);
    // The one wound step added 0.02 and the step with the stick centred added nothing.
    EXPECT_NEAR(rope->distance, 1 + kDt, 1e-5f);
  }
}

TEST_F(WinchTest, LogLinesWhileDrivingAndWinding) {
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.type);
    Build(d);
    // Both helpers work through their lifetime and are made after Build(), so lines from starting
    // the scene are not counted.
    ty::test::DebugLines debug;
    ty::test::LogCapture log;
    Stick()->firstOutput = 1;
    Stick()->secondOutput = 1;
    Steps(3);
    int moving = 0, winding = 0;
    for (auto& [level, line] : log.lines) {
      // The null test has to come first: comparing a string with a null character pointer is
      // undefined.
      moving += d.movingLog && line == d.movingLog;
      winding += d.windingLog && line == d.windingLog;
    }
    // Three steps give three lines, one for each fixed step with the stick pushed, not one for
    // each push.
    EXPECT_EQ(moving, d.movingLog ? 3 : 0);
    EXPECT_EQ(winding, d.windingLog ? 3 : 0);
  }
}

TEST_F(WinchTest, StickOfAnotherClassIsLoggedAndMovesNothing) {
  // The capture has to exist before Build(), because the complaint is written while the scene
  // starts.
  ty::test::LogCapture log;
  Build(kDrivers[0], 0, "World2Level3VirtualJoyStick");
  EXPECT_TRUE(log.Contains("needs a Virtual1JoyStick"));
  Stick()->firstOutput = 1;
  Stick()->secondOutput = 1;
  Steps(2);
  EXPECT_EQ(Trolley()->velocity(), (Vec2{0, 0}));
  // An exact comparison holds because the length is left as Hook() wrote it.
  EXPECT_EQ(Rope("Picker")->distance, 1);
}

TEST_F(WinchTest, PoolInputIsTheStickNeverLongerThanOne) {
  Build(kDrivers[0]);
  // The length is the root of 0.81 + 0.81, about 1.27, so the input has to be scaled down to 1,
  // each part to about 0.707. Equal x and z afterwards show that the direction is kept, which
  // clamping each axis by itself would not show up here as a length of 1.
  Stick()->inputVector = {0.9f, 0, 0.9f};
  const ty::Vec3 v = GameObject::Find("Trolley")->GetComponent<TrolleyWinch>()->PoolInput();
  EXPECT_NEAR(v.x * v.x + v.z * v.z, 1, 1e-5f);
  EXPECT_NEAR(v.x, v.z, 1e-6f);
}

// Button winches wind one fixed step's length per frame.
TEST_F(WinchTest, ButtonWinchesWindPerFrame) {
  // The op is the method called by name once; length and collision flag are what is expected after
  // the given number of frames.
  struct Case {
    const char* op;
    float start;
    int frames;
    float length;
    bool colliding;
  };
  // Ten frames of 0.02 take a rope of 1 to 1.2 or 0.8. From 0.6 the limit is reached within the
  // ten frames, and the length then hovers about 0.55.
  const std::vector<Case> cases = {
      {"RopeIncrease", 1, 10, 1 + 10 * kDt, true},
      {"RopeDecrease", 1, 10, 1 - 10 * kDt, true},
      {"RopeDecrease", 0.6f, 10, 0.55f, true},  // stops at its shortest, one step either side
      {"RopeStop", 1, 10, 1, false},
  };
  for (const char* type : {"World2Level5RopeControl", "World3Level1RopeControl"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(type) + "." + c.op);
      StartEngine();
      OpenScene("ButtonWinch", [&](ty::Scene& s) {
        GameObject* jib = s.CreateObject("Jib");
        jib->AddComponent<ty::Rigidbody2D>()->bodyType = ty::RigidbodyType2D::Kinematic;
        jib->AddComponent(*ty::TypeRegistry::Get().Find(type));
        Hook(s, "picker", jib);
      });
      // One frame runs the winch's start-up first; the flag Hook() set has to be off before a
      // button is called.
      engine->Frame();
      ty::DistanceJoint2D* rope = Rope("picker");
      EXPECT_FALSE(rope->enableCollision);
      rope->distance = c.start;
      // Called once only: the winding goes on in the frames that follow until another op changes
      // it.
      ASSERT_TRUE(GameObject::Find("Jib")->GetComponent<ButtonWinch>()->CallMethod(c.op));
      for (int i = 0; i < c.frames; ++i) engine->Frame();
      // The limited case may end a step off its limit, so it gets a whole step as tolerance.
      // Comparing floats for equality works here because both sides come from the same literal.
      EXPECT_NEAR(rope->distance, c.length, c.length == 0.55f ? kDt : 1e-4f);
      EXPECT_GE(rope->distance, 0.55f - kDt);
      EXPECT_EQ(rope->enableCollision, c.colliding);
    }
}

TEST_F(WinchTest, RopeLineRunsFromItsTopToTheHookEveryFrame) {
  OpenScene("RopeLine", [](ty::Scene& s) {
    GameObject* top = s.CreateObject("Top");
    top->transform().SetLocalPosition({1, 5});
    GameObject* hook = ty::test::MakeCrate(s, "Claw", {1, 2}, {0.3f, 0.3f});
    auto* rope = hook->AddComponent<ty::DistanceJoint2D>();
    rope->autoConfigureDistance = false;
    // The joint has no connected body, so this anchor is a point in the world. It matches Top's
    // position, and the hook starts 3 below it, the joint's length.
    rope->connectedAnchor = {1, 5};
    rope->distance = 3;
    GameObject* line = s.CreateObject("Line");
    // The leading colons are needed: inside a fixture's test plain Rope names the static helper
    // function, which hides the component.
    auto* r = line->AddComponent<::Rope>();
    r->startingPointPart1 = ty::Ref<GameObject>(top);
    r->endingPointClaw = ty::Ref<GameObject>(hook);
    r->firstLineRenderer = ty::Ref<ty::LineRenderer>(line->AddComponent<ty::LineRenderer>());
  });
  auto* line = GameObject::Find("Line")->GetComponent<ty::LineRenderer>();
  GameObject* claw = GameObject::Find("Claw");
  // Sideways pushes make the hook swing, first one way and then the other, so a line that was set
  // only once would fail the comparison with the claw's position.
  for (Vec2 push : {Vec2{4, 0}, Vec2{-6, 0}}) {
    claw->GetComponent<ty::Rigidbody2D>()->SetVelocity(push);
    Steps(3);
    EXPECT_EQ(line->sortingOrder, ::Rope::kSortingOrder);
    EXPECT_EQ(line->GetPosition(0), (ty::Vec3{1, 5, 0}));
    EXPECT_EQ(line->GetPosition(1), claw->transform().position());
    EXPECT_NEAR(ty::Vec3::Distance(line->GetPosition(0), line->GetPosition(1)), 3, 0.05f);
  }
}

// Both names matter: the flag is expected only when the object called Picker lies on one called
// bricks1, and the other two rows change one name each.
TEST_F(WinchTest, StopperNotesThePickerOnTheBricks) {
  struct Case {
    const char* self;
    const char* other;
    bool stops;
  };
  const std::vector<Case> cases = {
      {"Picker", "bricks1", true}, {"Picker", "Ground", false}, {"Hook", "bricks1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.self) + " on " + c.other);
    StartEngine();
    OpenScene("Stopper", [&](ty::Scene& s) {
      ty::test::MakeGround(s, 0, 40, c.other);
      // The crate's underside starts 0.45 above the ground, and the 20 steps below give it 0.4 s
      // to fall and settle.
      ty::test::MakeCrate(s, c.self, {0, 0.6f}, {0.3f, 0.3f})->AddComponent<RopeStoper>();
    });
    auto* stopper = GameObject::Find(c.self)->GetComponent<RopeStoper>();
    Steps(20);
    EXPECT_EQ(stopper->RopeStop, c.stops);
    // Lifting the crate away ends the contact, and the flag has to be cleared within the next
    // step; in the rows where it was never set it must stay clear.
    GameObject::Find(c.self)->transform().SetPosition({0, 10});
    Steps(1);
    EXPECT_FALSE(stopper->RopeStop);
  }
}

}  // namespace
