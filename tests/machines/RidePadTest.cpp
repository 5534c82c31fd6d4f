/*
 * Checks the moving platforms against a real engine with scenes built in code. Each case starts
 * the engine, assembles platform, markers and script, then advances game time and compares
 * positions and times with worked-out values. The scripts are created by their registered names,
 * so variants of one base class share a test body and differ only in the numbers of their case.
 * Pads are timed with RunUntil, while rods and the button advance by fixed steps of 0.02 s.
 * Nothing built for one case is reused by the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "machines/RidePad.h"
#include "tests/engine/PhysicsTestSupport.h"

namespace {

using ty::GameObject;

class RidePadTest : public ty::test::PhysicsTest {
 protected:
  // Game time after running until pred holds (at most limit seconds).
  template <class P>
  double RunUntil(P pred, double limit = 40) {
    while (!pred() && ty::Time::time < limit) engine->Frame();
    // Returned on a timeout too: a condition that never comes true gives a time of about 40, which
    // the comparisons on the result reject. The limit is a point in game time, not a duration, so
    // successive calls within one case share the same 40 seconds. The longest case needs about 22.
    return ty::Time::time;
  }
  // The body is kinematic, so gravity and contacts leave it alone and its movement comes from the
  // script under test. A parent makes the given position a local one.
  static GameObject* Platform(ty::Scene& s, const char* name, ty::Vec2 at,
                              GameObject* parent = nullptr) {
    GameObject* p = s.CreateObject(name, parent);
    p->transform().SetLocalPosition(at);
    p->AddComponent<ty::Rigidbody2D>()->bodyType = ty::RigidbodyType2D::Kinematic;
    p->AddComponent<ty::BoxCollider2D>()->size = {1, 0.2f};
    return p;
  }
};

// Markers at x = 0 (start) and x = 2 (end); the pad moves 1 unit a second.
TEST_F(RidePadTest, PadsShuttleWithAPauseAtEachEndThatAnEarlierRestartCutsShort) {
  struct Case {
    const char* type;
    float pause;
    float startX;        // where the platform begins
    // Game time since the engine started, so it includes the trip to the start marker when startX
    // is -1.
    double leavesStart;  // when it sets off from the start marker
    bool logs;
  };
  const std::vector<Case> cases = {
      {"RidePad", 5, 0, 5, true},
      {"World2Level5RidePad", 10, 0, 10, false},
      // One second to reach the start: the restart the first frame scheduled
      // cuts that pause to four seconds (nine).
      {"RidePad", 5, -1, 5, true},
      {"World2Level5RidePad", 10, -1, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " from " + std::to_string(c.startX));
    ty::test::LogCapture log;
    StartEngine();
    ty::test::DebugLines debug;
    OpenScene("Pad", [&](ty::Scene& s) {
      GameObject* pad = Platform(s, "Pad", {c.startX, 0});
      GameObject* a = s.CreateObject("Start");
      GameObject* b = s.CreateObject("End");
      b->transform().SetLocalPosition({2, 0});
      // The cast is unchecked: a type name put in the cases must belong to a class derived from
      // RidePadBase.
      auto* r = static_cast<RidePadBase*>(
          s.CreateObject("Ride")->AddComponent(*ty::TypeRegistry::Get().Find(c.type)));
      r->plateform = ty::Ref<GameObject>(pad);
      r->startPosition = ty::Ref<GameObject>(a);
      r->endPostion = ty::Ref<GameObject>(b);
      r->platefromSpeed = 1;
    });
    auto* ride = GameObject::Find("Ride")->GetComponent<RidePadBase>();
    GameObject* pad = GameObject::Find("Pad");
    auto x = [pad] { return pad->transform().position().x; };
    // The destination switches as soon as the pad reaches a marker, before the pause there, so a
    // change of this value marks an arrival and not a departure.
    auto headingEnd = [&] { return ride->destination.get() == GameObject::Find("End"); };
    RunUntil(headingEnd);
    EXPECT_FALSE(ride->Rerp);
    EXPECT_NEAR(x(), 0, 0.03f);
    const double left = RunUntil([&] { return x() > 0.05f; });  // past a step's overshoot
    // At 1 unit a second, passing 0.05 comes some 0.05 s after setting off, which the tolerance of
    // 0.1 allows for.
    EXPECT_NEAR(left, c.leavesStart, 0.1);
    const double arrived = RunUntil([&] { return !headingEnd(); });
    EXPECT_NEAR(arrived, c.leavesStart + 2, 0.1);
    EXPECT_NEAR(x(), 2, 0.03f);
    const double back = RunUntil([&] { return x() < 1.95f; });
    // The pause at the end marker is a full one in every case, also where the one at the start was
    // cut short: with a pause of 5 and leavesStart 5 the pad arrives at 7 and turns back at 12.
    EXPECT_NEAR(back - arrived, c.pause, 0.1);
    EXPECT_EQ(log.Contains("ok"), c.logs);
  }
}

TEST_F(RidePadTest, RodsSinkToTheirLowerStopAndRiseToTheUpper) {
  struct Case {
    const char* type;
    float lower, sinkRate;  // stop and units a second
    float upper, riseRate;  // at platefromSpeed 2
  };
  const std::vector<Case> cases = {
      {"World2Level5Rod", -1.59f, 1.55f * 0.5f, 2.7f, 2.9f * 2},
      {"World3Level1Rod", -1.28f, 1.27f * 0.5f, 0.42f, 0.43f * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    StartEngine();
    OpenScene("Rod", [&](ty::Scene& s) {
      GameObject* base = s.CreateObject("Base");
      base->transform().SetLocalPosition({5, 10});  // heights are local ones
      GameObject* rodPlate = Platform(s, "Plate", {0, 0}, base);
      auto* r = static_cast<LiftingRod*>(
          s.CreateObject("Rod")->AddComponent(*ty::TypeRegistry::Get().Find(c.type)));
      r->plateform = ty::Ref<GameObject>(rodPlate);
      r->platefromSpeed = 2;
    });
    auto* rod = GameObject::Find("Rod")->GetComponent<LiftingRod>();
    auto y = [] { return GameObject::Find("Plate")->transform().localPosition().y; };
    Steps(10);
    // Ten steps are 0.2 s: the first rod sinks 0.775 units a second, so it should be near -0.155.
    EXPECT_NEAR(y(), -c.sinkRate * 0.2f, 0.03f);
    Steps(400);
    EXPECT_LE(y(), c.lower);
    // The rod may pass its stop by the last step's movement, but not by more: 0.775 * 0.02 =
    // 0.0155 for the first case. The small extra term absorbs float rounding.
    EXPECT_GT(y(), c.lower - c.sinkRate * 0.02f - 1e-4f);
    rod->AgainRod();
    const float from = y();
    Steps(5);
    EXPECT_NEAR(y() - from, c.riseRate * 0.1f, 0.02f);
    // 400 steps are 8 s, far more than the slowest climb here, 1.7 units at 0.86 a second, needs.
    // The rod must therefore have stopped by itself.
    Steps(400);
    EXPECT_GE(y(), c.upper);
    EXPECT_LT(y(), c.upper + c.riseRate * 0.02f + 1e-4f);
  }
}

// The untagged run is the control: the same crate in the same place must leave both button and rod
// alone.
TEST_F(RidePadTest, PressureButtonRaisesTheRodWhileATaggedBodyStandsOnIt) {
  for (const char* tag : {"BtnPress", "Untagged"}) {
    SCOPED_TRACE(tag);
    StartEngine();
    OpenScene("Press", [&](ty::Scene& s) {
      GameObject* plate = Platform(s, "Plate", {0, 0});
      auto* rod = s.CreateObject("MovingRod")->AddComponent<World2Level5Rod>();
      rod->plateform = ty::Ref<GameObject>(plate);
      GameObject* base = s.CreateObject("ButtonBase");
      base->transform().SetLocalPosition({10, 0});
      GameObject* btn = s.CreateObject("Button", base);
      btn->transform().SetLocalPosition({0, World2Level5BtnPress::kRestHeight});
      auto* area = btn->AddComponent<ty::BoxCollider2D>();
      area->size = {1, 0.5f};
      area->isTrigger = true;
      btn->AddComponent<World2Level5BtnPress>();
      GameObject* weight = ty::test::MakeCrate(s, "Weight", {10, 0.2f}, {0.3f, 0.3f});
      weight->tag = tag;
      // Without gravity the crate hovers inside the trigger, so the overlap lasts until the test
      // moves it away.
      weight->GetComponent<ty::Rigidbody2D>()->gravityScale = 0;
    });
    const bool presses = std::string(tag) == "BtnPress";
    auto* rod = GameObject::Find("MovingRod")->GetComponent<World2Level5Rod>();
    auto btnY = [] { return GameObject::Find("Button")->transform().localPosition().y; };
    Steps(30);
    EXPECT_EQ(rod->Rerp, presses);
    EXPECT_NEAR(btnY(),
                presses ? World2Level5BtnPress::kPressedHeight : World2Level5BtnPress::kRestHeight,
                1e-3f);
    if (presses) {
      EXPECT_GT(GameObject::Find("Plate")->transform().localPosition().y, 0.5f);
    }
    // Taking the crate out of the trigger must release the button and clear the rod's flag; for
    // the untagged crate both simply stay as they were.
    GameObject::Find("Weight")->transform().SetPosition({30, 0});
    Steps(30);
    EXPECT_FALSE(rod->Rerp);
    EXPECT_NEAR(btnY(), World2Level5BtnPress::kRestHeight, 1e-3f);
  }
}

}  // namespace
