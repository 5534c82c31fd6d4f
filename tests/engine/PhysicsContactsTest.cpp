/*
 * Pins down which contact callbacks reach which object, with what data and in which step. A test
 * builds a small scene, runs physics steps and reads back the events that PhysicsProbe components
 * recorded, each carrying its kind, the other object's name and a step number. Where a probe's
 * onEvent is set, code runs from inside a callback and the test then counts what was still sent.
 * The table-driven tests start a scene per case, so they look components up by name again each
 * time. Step numbers are the common clock: stays are matched against physics().stepCount() or the
 * step of an earlier event.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/PhysicsTestSupport.h"

namespace ty {
namespace {

using test::Get;
using test::MakeCrate;
using test::MakeGround;
using test::PhysicsProbe;
using test::PhysicsTest;

using PhysicsContactsTest = PhysicsTest;

// Follows one contact through its whole life from both sides. The expected step numbers leave no
// gap between the enter, the stays and the exit, and no overlap either.
TEST_F(PhysicsContactsTest, DroppedBoxEntersOnceStaysEveryStepAndExitsOnLiftOff) {
  OpenScene("Drop", [](Scene& s) {
    MakeGround(s)->AddComponent<PhysicsProbe>();
    // The crate's underside starts at y = 2 and the ground's top is at 0, so it falls 2 units and
    // lands at sqrt(2 * 9.81 * 2), about 6.26 units/s.
    MakeCrate(s, "Crate", {0, 2.5f})->AddComponent<PhysicsProbe>();
  });
  auto* crate = Get<PhysicsProbe>("Crate");
  auto* ground = Get<PhysicsProbe>("Ground");
  ASSERT_TRUE(StepUntilSeen(crate, "CollisionEnter"));

  // A copy, because the steps below add more events while these values are still being compared.
  const PhysicsProbe::Event enter = *crate->First("CollisionEnter");
  EXPECT_EQ(enter.other, "Ground");
  // Seen from the crate, collider is the other side's and otherCollider its own; the ground has no
  // body, hence the null rigidbody.
  EXPECT_EQ(enter.collision.collider, Get<BoxCollider2D>("Ground"));
  EXPECT_EQ(enter.collision.otherCollider, Get<BoxCollider2D>("Crate"));
  EXPECT_EQ(enter.collision.rigidbody, nullptr);
  // The approach speed, not what is left after the solver stopped the box
  // (a hit found inside the step may have gained one step of gravity).
  float fallSpeed = enter.collision.relativeVelocity.Length();
  EXPECT_NEAR(fallSpeed, std::sqrt(2 * 9.81f * 2), 0.35f);
  // One step lasts 0.02 s, so a step of gravity adds 0.196 units/s; that is all the reported speed
  // may differ from the speed the probe had before the step.
  EXPECT_NEAR(fallSpeed, -enter.velocityBefore.y, 9.81f * 0.02f + 1e-3f);
  EXPECT_GT(enter.collision.relativeVelocity.y, 0);  // the other's velocity minus ours
  EXPECT_NEAR(enter.collision.normal.y, 1, 1e-3f);   // from the ground towards us
  EXPECT_NEAR(enter.collision.point.y, 0, 0.05f);

  ASSERT_EQ(ground->Count("CollisionEnter"), 1);
  const PhysicsProbe::Event groundEnter = *ground->First("CollisionEnter");
  EXPECT_EQ(groundEnter.collision.rigidbody, Get<Rigidbody2D>("Crate"));
  // The ground gets the same contact mirrored: velocity and normal change sign, and the crate's
  // body now shows up as the other rigidbody.
  EXPECT_NEAR(groundEnter.collision.relativeVelocity.y, -fallSpeed, 1e-3f);
  EXPECT_NEAR(groundEnter.collision.normal.y, -1, 1e-3f);

  // One stay per step, also once the box has gone to sleep.
  Steps(60);
  EXPECT_FALSE(Get<Rigidbody2D>("Crate")->IsAwake());
  std::vector<int64_t> expected;
  // Stepping stopped right after the enter, so the 60 further steps are enter.step + 1 to
  // enter.step + 60. The enter's own step must not carry a stay.
  for (int64_t i = 1; i <= 60; ++i) expected.push_back(enter.step + i);
  EXPECT_EQ(crate->Steps("CollisionStay"), expected);
  EXPECT_EQ(ground->Steps("CollisionStay"), expected);
  EXPECT_EQ(crate->Count("CollisionEnter"), 1);
  EXPECT_EQ(crate->Count("CollisionExit"), 0);

  // The crate is asleep here, so setting a velocity has to wake it as well, or it would never
  // leave the ground.
  Get<Rigidbody2D>("Crate")->SetVelocity({0, 8});
  ASSERT_TRUE(StepUntilSeen(crate, "CollisionExit", 5));
  int64_t exitStep = crate->First("CollisionExit")->step;
  Steps(10);
  EXPECT_EQ(crate->Count("CollisionExit"), 1);
  EXPECT_EQ(ground->Count("CollisionExit"), 1);
  // The step that reports the exit sends no stay; the last one belongs to the step before it.
  EXPECT_EQ(crate->Steps("CollisionStay").back(), exitStep - 1);
}

// Compares a case where the bodies only slide with one where all the speed comes from rotation,
// which a velocity read at the body's centre would miss.
TEST_F(PhysicsContactsTest, RelativeVelocityIsTakenAtTheContactPoint) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;
    Vec2 expected;  // relative velocity the probe on "A" sees
    // Zero marks the rod case: expected is then ignored and the speed is worked out from the
    // contact point instead.
    float tolerance;
  };
  const Case cases[] = {
      {"two boxes head on",
       [](Scene& s) {
         for (bool left : {true, false}) {
           GameObject* g = MakeCrate(s, left ? "A" : "B", {left ? -1.5f : 1.5f, 0});
           auto* rb = g->GetComponent<Rigidbody2D>();
           rb->gravityScale = 0;
           // B's velocity minus A's is -1 - 3 = -4. The gap of 2 units closes at 4 units/s, so
           // they meet after about 25 steps, well within the 100 allowed.
           rb->SetVelocity({left ? 3.0f : -1.0f, 0});
         }
       },
       {-4, 0},
       0.05f},
      {"spinning rod tip against a post",
       [](Scene& s) {
         GameObject* rod = MakeCrate(s, "A", {0, 0}, {4, 0.2f});
         auto* rb = rod->GetComponent<Rigidbody2D>();
         rb->gravityScale = 0;
         rb->SetAngularVelocity(180);  // the tip moves at about pi * 2 units/s
         GameObject* post = s.CreateObject("B");
         // The post's nearest corner is (1.75, 0.9), about 1.97 from the origin, so the rod's end
         // at radius 2 just catches it. Moved slightly outwards, the post would be missed.
         post->transform().SetLocalPosition({1.85f, 1.0f});
         post->AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
       },
       {0, 0},
       0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case its own scene name.
    OpenScene("RelVel" + std::to_string(n++), [&c](Scene& s) {
      c.build(s);
      s.FindByName("A", false)->AddComponent<PhysicsProbe>();
    });
    auto* a = Get<PhysicsProbe>("A");
    ASSERT_TRUE(StepUntilSeen(a, "CollisionEnter", 100));
    Collision2D col = a->First("CollisionEnter")->collision;
    if (c.tolerance > 0) {
      EXPECT_NEAR(col.relativeVelocity.x, c.expected.x, c.tolerance);
      EXPECT_NEAR(col.relativeVelocity.y, c.expected.y, c.tolerance);
    } else {
      // The rod's centre is still; its tip is not.
      float r = Vec2::Distance(col.point, {0, 0});
      // Proves that the hit is far out on the rod, so the speed check below can't be met by the
      // centre's zero velocity.
      EXPECT_GT(r, 1.5f);
      // 180 degrees/s is pi radians/s, so a point at radius r moves at pi * r; at r = 1.97 that is
      // about 6.2.
      EXPECT_NEAR(col.relativeVelocity.Length(), kPi * r, 0.3f);
    }
  }
}

// Enters and exits are counted per collider but stays per body, so a body with two colliders in
// the zone gives two enters, one stay a step and two exits.
TEST_F(PhysicsContactsTest, TriggerStaysOncePerBodyEveryStep) {
  OpenScene("Trigger", [](Scene& s) {
    GameObject* zone = s.CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider2D>();
    box->size = {4, 4};
    box->isTrigger = true;
    zone->AddComponent<PhysicsProbe>();
    GameObject* truck = s.CreateObject("Truck");
    // The truck has a body but no collider of its own; its probe hears what happens to the
    // colliders of its children.
    truck->AddComponent<Rigidbody2D>()->gravityScale = 0;
    truck->AddComponent<PhysicsProbe>();
    // Both parts lie inside the zone, which reaches from -2 to 2, so they enter in the same step.
    for (float x : {-0.8f, 0.8f}) {
      GameObject* part = s.CreateObject(x < 0 ? "Back" : "Front", truck);
      part->transform().SetLocalPosition({x, 0});
      part->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    }
  });
  auto* zone = Get<PhysicsProbe>("Zone");
  auto* truck = Get<PhysicsProbe>("Truck");
  Steps(1);
  EXPECT_EQ(zone->Count("TriggerEnter"), 2);  // one per collider
  EXPECT_EQ(truck->Count("TriggerEnter"), 2);
  // The enters came in this step, so the 40 stays must carry the numbers first + 1 to first + 40,
  // with no duplicates for the second part.
  int64_t first = physics().stepCount();
  Steps(40);  // long enough for the truck to fall asleep
  std::vector<int64_t> expected;
  for (int64_t i = 1; i <= 40; ++i) expected.push_back(first + i);
  EXPECT_EQ(zone->Steps("TriggerStay"), expected);
  EXPECT_EQ(truck->Steps("TriggerStay"), expected);
  EXPECT_EQ(zone->Count("CollisionEnter"), 0);

  // Puts both parts near x = 10, far outside the zone. Moving the transform must end the contacts
  // even though the body may be asleep.
  GameObject::Find("Truck")->transform().SetPosition({10, 0});
  Steps(1);
  EXPECT_EQ(zone->Count("TriggerExit"), 2);
  EXPECT_EQ(truck->Count("TriggerExit"), 2);
  Steps(5);
  // Still the 40 from before: neither the step of the exit nor the five after it add a stay.
  EXPECT_EQ(zone->Count("TriggerStay"), 40);
}

// Within one step a trigger hears who came in, then who stays, then who left,
// so what an exit clears stays cleared until the next step.
TEST_F(PhysicsContactsTest, TriggerStepReportsEntersThenStaysThenExits) {
  OpenScene("TriggerOrder", [](Scene& s) {
    GameObject* zone = s.CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider2D>();
    box->size = {4, 4};
    box->isTrigger = true;
    zone->AddComponent<PhysicsProbe>();
    // Stayer and Leaver start inside the zone, Comer outside at x = 10. Without gravity they stay
    // where they are put.
    for (auto [n, x] : {std::pair{"Stayer", 0.0f}, {"Leaver", -1.0f}, {"Comer", 10.0f}})
      MakeCrate(s, n, {x, 0}, {0.5f, 0.5f})->GetComponent<Rigidbody2D>()->gravityScale = 0;
  });
  auto* zone = Get<PhysicsProbe>("Zone");
  Steps(3);
  // Drops the enters and stays of the settling steps, so that only the one step under test is
  // compared.
  zone->events.clear();
  // Both moves happen before the same step, so an enter, a stay and an exit fall together and
  // their order can be read from the list.
  GameObject::Find("Leaver")->transform().SetPosition({10, 10});
  GameObject::Find("Comer")->transform().SetPosition({1, 0});
  Steps(1);
  std::vector<std::string> seen;
  for (const auto& e : zone->events) seen.push_back(e.kind + " " + e.other);
  EXPECT_EQ(seen, (std::vector<std::string>{"TriggerEnter Comer", "TriggerStay Stayer",
                                            "TriggerExit Leaver"}));
}

// Callbacks may destroy or switch off either side; the survivor hears the
// exit once, and nothing is called on what was switched off.
TEST_F(PhysicsContactsTest, CallbacksMayDestroyOrDeactivate) {
  struct Case {
    const char* name;
    const char* actor;  // whose probe acts
    const char* when;   // on its first event of this kind
    std::function<void(GameObject& crate)> act;
    // 1 where the crate's object stays active and only its collider or simulation goes; 0 where
    // the object itself is destroyed or deactivated.
    int crateExits;  // the crate object still hears its own exit
  };
  const Case cases[] = {
      {"ground destroys the crate", "Ground", "CollisionEnter",
       [](GameObject& c) { GameObject::Destroy(&c); }, 0},
      {"ground deactivates the crate", "Ground", "CollisionEnter",
       [](GameObject& c) { c.SetActive(false); }, 0},
      {"ground deactivates the crate while staying", "Ground", "CollisionStay",
       [](GameObject& c) { c.SetActive(false); }, 0},
      {"crate destroys itself", "Crate", "CollisionEnter",
       [](GameObject& c) { GameObject::Destroy(&c); }, 0},
      {"crate deactivates itself", "Crate", "CollisionEnter",
       [](GameObject& c) { c.SetActive(false); }, 0},
      {"crate removes its collider", "Crate", "CollisionEnter",
       [](GameObject& c) { GameObject::Destroy(c.GetComponent<BoxCollider2D>()); }, 1},
      {"crate disables its collider", "Crate", "CollisionStay",
       [](GameObject& c) { c.GetComponent<BoxCollider2D>()->SetEnabled(false); }, 1},
      {"crate stops being simulated", "Crate", "CollisionEnter",
       [](GameObject& c) { c.GetComponent<Rigidbody2D>()->simulated = false; }, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene("Destroy" + std::to_string(n++), [](Scene& s) {
      MakeGround(s)->AddComponent<PhysicsProbe>();
      MakeCrate(s, "Crate", {0, 1})->AddComponent<PhysicsProbe>();
    });
    auto* ground = Get<PhysicsProbe>("Ground");
    // These references turn empty once the crate is destroyed, which the check at the end relies
    // on; plain pointers would dangle.
    Ref<PhysicsProbe> crate(Get<PhysicsProbe>("Crate"));
    Ref<GameObject> crateObject(GameObject::Find("Crate"));
    bool acted = false;
    size_t crateEventsAtAct = 0;
    Get<PhysicsProbe>(c.actor)->onEvent = [&](PhysicsProbe&, const PhysicsProbe::Event& e) {
      // Acts only once, since a stay comes again in every step.
      if (acted || e.kind != c.when) return;
      acted = true;
      // The count when the crate is switched off. Whichever side was called first, it must not
      // grow afterwards, not even by an enter still due in that same step.
      crateEventsAtAct = crate->events.size();
      c.act(*crateObject);
    };
    ASSERT_TRUE(StepUntilSeen(ground, c.when, 100));
    Steps(20);
    EXPECT_TRUE(acted);
    EXPECT_EQ(ground->Count("CollisionEnter"), 1);
    EXPECT_EQ(ground->Count("CollisionExit"), 1);
    const auto* exit = ground->First("CollisionExit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->other, "Crate");
    // A stay may share the step of the exit, since the act can happen inside a stay, but none may
    // come later.
    for (int64_t step : ground->Steps("CollisionStay")) EXPECT_LE(step, exit->step);
    // Empty in the cases that destroy the crate; a deactivated crate still exists and its record
    // can be checked.
    if (crate) {
      EXPECT_EQ(crate->Count("CollisionExit"), c.crateExits);
      if (c.crateExits == 0) {
        EXPECT_EQ(crate->events.size(), crateEventsAtAct);
      }
    }
  }
}

TEST_F(PhysicsContactsTest, TriggerMayDestroyWhatEnters) {
  OpenScene("Shredder", [](Scene& s) {
    GameObject* zone = s.CreateObject("Zone");
    zone->transform().SetLocalPosition({0, -2});
    auto* box = zone->AddComponent<BoxCollider2D>();
    box->size = {4, 1};
    box->isTrigger = true;
    auto* probe = zone->AddComponent<PhysicsProbe>();
    // Climbs from the collider that entered to its body's object, so an enter by Trailer destroys
    // the whole Truck.
    probe->onEvent = [](PhysicsProbe&, const PhysicsProbe::Event& e) {
      if (e.kind != "TriggerEnter") return;
      GameObject* g = GameObject::Find(e.other);
      if (g)
        GameObject::Destroy(g->GetComponent<BoxCollider2D>()->attachedRigidbody()->gameObject());
    };
    GameObject* truck = MakeCrate(s, "Truck", {0, 0}, {0.5f, 0.5f});
    GameObject* trailer = s.CreateObject("Trailer", truck);
    // Truck and Trailer hang at the same height and reach the zone in the same step. Both enters
    // are therefore reported although the first already asks for the destruction.
    trailer->transform().SetLocalPosition({1, 0});
    trailer->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
  });
  auto* zone = Get<PhysicsProbe>("Zone");
  Ref<GameObject> truck(GameObject::Find("Truck"));
  ASSERT_TRUE(StepUntilSeen(zone, "TriggerExit", 100));
  Steps(5);
  EXPECT_FALSE(truck);
  EXPECT_EQ(zone->Count("TriggerEnter"), 2);
  EXPECT_EQ(zone->Count("TriggerExit"), 2);
  // Both colliders were gone before another step could send a stay.
  EXPECT_EQ(zone->Count("TriggerStay"), 0);
}

}  // namespace
}  // namespace ty

namespace ty {
namespace {

// Stays are sent from a list of heard contacts kept while no contact begins
// or ends and the object tree stands; each way the list must change shows
// in the stays of the next steps.
TEST_F(PhysicsContactsTest, StaysFollowLateChangesToWhoTouchesAndWhoHears) {
  auto probe = [](const char* name) { return Get<PhysicsProbe>(name); };
  // Counts only steps strictly after the given one, so a mark taken before a change leaves out the
  // stays already sent.
  auto staysFrom = [&](const char* name, int64_t from) {
    int n = 0;
    for (int64_t s : probe(name)->Steps("CollisionStay")) n += s > from;
    return n;
  };
  // Shared by the change and the check of a case: mark() stores the last finished step, and the
  // check counts from there.
  int64_t at = 0;
  auto mark = [&] { at = physics().stepCount(); };
  const LateChange cases[] = {
      {"listener added while touching",
       [&] {
         mark();
         GameObject::Find("Left")->AddComponent<PhysicsProbe>();
       },
       [&] { EXPECT_EQ(staysFrom("Left", at), 5); }},
      {"listener disabled while touching",
       [&] {
         mark();
         probe("Right")->SetEnabled(false);
       },
       [&] { EXPECT_EQ(staysFrom("Right", at), 0); }},
      {"listener's object deactivated and back",
       [&] {
         mark();
         GameObject* right = GameObject::Find("Right");  // found only while active
         right->SetActive(false);
         // Two steps without the crate end the contact. The third step brings a new enter, so
         // stays are counted only after at + 3.
         Steps(2);
         right->SetActive(true);
       },
       [&] { EXPECT_GE(staysFrom("Right", at + 3), 3); }},
      {"a second heard crate lands",
       [&] {
         auto* crate = GameObject::Create("Third");
         // The box is 1 unit high, so it drops 0.1 before landing. The mark comes after the enter,
         // which makes all five following steps stays.
         crate->transform().SetLocalPosition({6, 0.6f});
         crate->AddComponent<Rigidbody2D>();
         crate->AddComponent<BoxCollider2D>();
         crate->AddComponent<PhysicsProbe>();
         StepUntilSeen(probe("Third"), "CollisionEnter", 50);
         mark();
       },
       [&] {
         EXPECT_EQ(probe("Third")->Count("CollisionEnter"), 1);
         EXPECT_EQ(staysFrom("Third", at), 5);
         // The crate already being heard must not lose a stay when another one joins the list.
         EXPECT_EQ(staysFrom("Right", at), 5);
       }},
      {"heard crate lifted off",
       [&] {
         mark();
         Get<Rigidbody2D>("Right")->SetVelocity({0, 6});
       },
       [&] {
         EXPECT_EQ(probe("Right")->Count("CollisionExit"), 1);
         EXPECT_LT(staysFrom("Right", at), 5);
       }},
      {"heard crate's collider destroyed",
       [&] {
         mark();
         // The check starts at at + 1, which leaves room for one last stay in the first step after
         // the call.
         GameObject::Destroy(Get<BoxCollider2D>("Right"));
       },
       [&] { EXPECT_EQ(staysFrom("Right", at + 1), 0); }},
  };
  RunLateChanges(
      "Stays", cases,
      [](Scene& s) {
        // Only Right starts with a probe, so Left's contact exists but is not heard until a case
        // adds a listener.
        MakeGround(s);
        MakeCrate(s, "Left", {-3, 0.5f});
        MakeCrate(s, "Right", {3, 0.5f})->AddComponent<PhysicsProbe>();
      },
      60, 5, [&] { ASSERT_GT(probe("Right")->Count("CollisionStay"), 40); });
}

}  // namespace
}  // namespace ty

namespace ty {
namespace {

// Who hears a stay is kept from step to step; a callback that changes who
// hears, on the same object, is seen by the very next call of that stay.
TEST_F(PhysicsContactsTest, AStayCallbackChangesWhoHearsTheRestOfThatStay) {
  struct Case {
    const char* name;
    bool secondStartsEnabled;
    std::function<void(GameObject& crate, PhysicsProbe& second)> act;
    // Stays the second probe receives in the very step in which the first one acts: 0 if it was
    // switched off before its turn, 1 if it was switched on in time.
    int secondStaysAtThatStep;
    int thirdStaysAtThatStep;  // a probe the act may add
  };
  // An added third probe gets 0, as it first hears a later stay, while a destroyed second still
  // gets 1, because destruction waits.
  const Case cases[] = {
      {"first disables the second", true, [](GameObject&, PhysicsProbe& p) { p.SetEnabled(false); },
       0, 0},
      {"first enables the second", false, [](GameObject&, PhysicsProbe& p) { p.SetEnabled(true); },
       1, 0},
      {"first destroys the second: it goes at the frame's end", true,
       [](GameObject&, PhysicsProbe& p) { GameObject::Destroy(&p); }, 1, 0},
      {"first deactivates the crate", true,
       [](GameObject& g, PhysicsProbe&) { g.SetActive(false); }, 0, 0},
      {"first adds a third", true,
       [](GameObject& c, PhysicsProbe&) { c.AddComponent<PhysicsProbe>(); }, 1, 0},
      {"nothing changes", true, [](GameObject&, PhysicsProbe&) {}, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene("Hearers" + std::to_string(n++), [&](Scene& s) {
      MakeGround(s);
      GameObject* crate = MakeCrate(s, "Crate", {0, 0.5f});
      crate->AddComponent<PhysicsProbe>();
      crate->AddComponent<PhysicsProbe>()->SetEnabled(c.secondStartsEnabled);
    });
    GameObject* crate = GameObject::Find("Crate");
    // The test relies on the probes being listed and called in the order they were added, so that
    // the first acts before the second's turn.
    auto probes = crate->GetComponents<PhysicsProbe>();
    PhysicsProbe* first = probes[0];
    PhysicsProbe* second = probes[1];
    ASSERT_TRUE(StepUntilSeen(first, "CollisionStay", 100));
    Steps(3);  // stays sent from the kept list
    // -1 means nothing has happened yet. The callback stores the step before acting, which also
    // keeps it from acting a second time.
    int64_t at = -1;
    first->onEvent = [&](PhysicsProbe&, const PhysicsProbe::Event& e) {
      if (at >= 0 || e.kind != "CollisionStay") return;
      at = e.step;
      c.act(*crate, *second);
    };
    Steps(1);
    ASSERT_GE(at, 0);
    auto countAt = [&](const PhysicsProbe* p) {
      int k = 0;
      for (int64_t s : p->Steps("CollisionStay")) k += s == at;
      return k;
    };
    EXPECT_EQ(countAt(second), c.secondStaysAtThatStep);
    // Fetched again because the act may have added a probe; without a third one the count falls
    // back to 0.
    auto now = crate->GetComponents<PhysicsProbe>();
    EXPECT_EQ(now.size() > 2 ? countAt(now[2]) : 0, c.thirdStaysAtThatStep);
  }
}

}  // namespace
}  // namespace ty
