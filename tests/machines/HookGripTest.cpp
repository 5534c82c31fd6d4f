/*
 * Tests every hook class of the crane family against a small scene with one hook body, one trigger
 * area and a few weightless loads. Physics reports of what lies in the area set Catch and Drums,
 * and a press of HookBtn then toggles Hook and moves the hinge's connected body between the hook
 * itself and the load. The table of variants drives most tests, and Build starts a new engine and
 * scene for each row. Steps must run between placing or moving a body and checking Catch, because
 * the area reports only when physics runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "machines/HookGrip.h"
#include "machines/WheelDrive.h"
#include "tests/engine/PhysicsTestSupport.h"

namespace {

using ty::GameObject;

// A load the fixture places: its object name and tag.
struct Load {
  const char* name;
  // Left at the default for loads such as Block1 and container, whose hooks therefore catch them
  // without a tag of their own.
  const char* tag = "Untagged";
};

// One hook class and a load it catches.
struct Variant {
  const char* type;
  const char* picker;
  Load catches;
  // Whether binding and releasing are heard through the two audio objects of the scene.
  bool sounds;
  // Whether presses write debug lines: the pick and release messages, and the bare state on an
  // empty press.
  bool logs;
};

const std::vector<Variant> kVariants = {
    {"HookGlapping", "PickerGlapping", {"Crate", "Box"}, true, false},
    {"World2Level3HookGlapping", "PickerGlapping", {"Car", "car"}, true, true},
    {"World2Level3TowerHookGlapping", "TowerPickerGlapping", {"Car", "car"}, false, true},
    {"World2Level4HookGlapping", "PickerGlapping", {"Drum", "RadiaActive"}, true, true},
    {"World2Level5HookGlapping", "PickerGlapping", {"Block1"}, true, true},
    {"World3Level1HookGlapping", "PickerGlapping", {"container"}, false, true},
};

// A kinematic hook body "HookBody" with a free hinge and a trigger child
// (the picker) holding the hook component; the hook's sounds; loads placed
// inside the picker, weightless so that they stay there.
class HookGripTest : public ty::test::PhysicsTest {
 protected:
  // Returns the hook component after the loads have been reported, so a test can press at once.
  // With hookObject given, the component sits on an object of that name while an empty object
  // carries the picker's name. Each call starts the engine again, so take pointers into the scene
  // afresh after it.
  HookGrip* Build(const std::string& type, const std::string& picker, std::vector<Load> loads,
                  const std::string& hookObject = "") {
    StartEngine();
    OpenScene("Hook", [=](ty::Scene& s) {
      GameObject* body = s.CreateObject("HookBody");
      auto* rb = body->AddComponent<ty::Rigidbody2D>();
      rb->bodyType = ty::RigidbodyType2D::Kinematic;
      auto* hinge = body->AddComponent<ty::HingeJoint2D>();
      // Joined to its own body the hinge holds nothing; this is the free state that a release must
      // restore.
      hinge->connectedBody = ty::Ref<ty::Rigidbody2D>(rb);
      GameObject* pick = s.CreateObject(hookObject.empty() ? picker : hookObject, body);
      auto* area = pick->AddComponent<ty::BoxCollider2D>();
      area->size = {3, 3};
      area->isTrigger = true;
      pick->AddComponent(*ty::TypeRegistry::Get().Find(type));
      if (!hookObject.empty()) s.CreateObject(picker, body);  // the named picker, elsewhere
      for (const char* sound : {"HookGlapping", "HookGlappingRelease"}) {
        auto* a = s.CreateObject(sound)->AddComponent<ty::AudioSource>();
        a->SetClip("clunk");
        a->playOnAwake = false;
      }
      // Loads stand 0.6 apart from -0.6, so two are centred at -0.6 and 0, both well inside the
      // area, which reaches 1.5 each way, and not touching, being 0.4 wide.
      float x = -0.6f;
      for (const Load& l : loads) {
        GameObject* g = ty::test::MakeCrate(s, l.name, {x, 0}, {0.4f, 0.4f});
        x += 0.6f;
        g->tag = l.tag;
        g->GetComponent<ty::Rigidbody2D>()->gravityScale = 0;
        // The baseline that the mass checks in ExtrasOnTheLoad compare with.
        g->GetComponent<ty::Rigidbody2D>()->mass = 50;
        // Chosen by object name: any load called Car also gets a drive and two motored wheels,
        // which the car hooks switch.
        if (std::string(l.name) == "Car") {
          g->AddComponent<World2Level3TowCarControl>();
          for (int w = 0; w < 2; ++w) {
            GameObject* wheel = ty::test::MakeCrate(s, "Wheel", {x, -1}, {0.2f, 0.2f});
            wheel->GetComponent<ty::Rigidbody2D>()->gravityScale = 0;
            auto* j = g->AddComponent<ty::WheelJoint2D>();
            j->connectedBody = ty::Ref<ty::Rigidbody2D>(wheel->GetComponent<ty::Rigidbody2D>());
            j->useMotor = true;
          }
        }
      }
    });
    Steps(2);
    GameObject* hook = GameObject::Find(hookObject.empty() ? picker : hookObject);
    return hook->GetComponent<HookGrip>();
  }
  static ty::Rigidbody2D* Bound() {
    return GameObject::Find("HookBody")->GetComponent<ty::HingeJoint2D>()->connectedBody.get();
  }
  static ty::Rigidbody2D* BodyOf(const char* name) {
    return GameObject::Find(name)->GetComponent<ty::Rigidbody2D>();
  }
  static bool Playing(const char* sound) {
    return GameObject::Find(sound)->GetComponent<ty::AudioSource>()->isPlaying();
  }
};

TEST_F(HookGripTest, EachClassCatchesOnlyItsLoads) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.type);
    HookGrip* h = Build(v.type, v.picker, {v.catches});
    EXPECT_TRUE(h->Catch);
    EXPECT_EQ(h->Drums.get(), GameObject::Find(v.catches.name));
    // Other loads, of other classes, are not taken.
    for (const Variant& o : kVariants) {
      // Two classes catch the same Car, so a load of the same name is no foreign load and is
      // skipped.
      if (std::string(o.catches.name) == v.catches.name) continue;
      h = Build(v.type, v.picker, {o.catches});
      EXPECT_FALSE(h->Catch) << o.catches.name;
      EXPECT_EQ(h->Drums.get(), nullptr);
    }
    // A hook component on an object not named as the picker catches nothing.
    h = Build(v.type, v.picker, {v.catches}, "SpareHook");
    EXPECT_FALSE(h->Catch);
  }
}

TEST_F(HookGripTest, PressesBindReleaseAndBindAgain) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.type);
    ty::test::LogCapture log;
    HookGrip* h = Build(v.type, v.picker, {v.catches});
    ty::test::DebugLines debug;
    ty::Rigidbody2D* hook = BodyOf("HookBody");
    ty::Rigidbody2D* load = BodyOf(v.catches.name);
    h->HookBtn();
    EXPECT_EQ(h->Hook, 1);
    EXPECT_EQ(Bound(), load);
    // The clip named for the release is the one heard on the grab; the other one plays on letting
    // go.
    EXPECT_EQ(Playing("HookGlappingRelease"), v.sounds);
    Steps(3);  // the load rides on the hook and stays in the picker
    // A press is ignored while Catch is false, so the release below needs the load still reported
    // in the area.
    ASSERT_TRUE(h->Catch);
    h->HookBtn();
    EXPECT_EQ(h->Hook, 0);
    EXPECT_EQ(Bound(), hook);
    EXPECT_EQ(Playing("HookGlapping"), v.sounds);
    Steps(1);
    h->HookBtn();
    EXPECT_EQ(Bound(), load);
    EXPECT_EQ(log.Contains("Hook Pick"), v.logs);
    EXPECT_EQ(log.Contains("Hook Not Pick"), v.logs);
  }
}

TEST_F(HookGripTest, PressWithNothingInTheAreaChangesNothingButLogsTheState) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.type);
    ty::test::LogCapture log;
    HookGrip* h = Build(v.type, v.picker, {});
    ty::test::DebugLines debug;
    h->HookBtn();
    EXPECT_EQ(h->Hook, 0);
    EXPECT_EQ(Bound(), BodyOf("HookBody"));
    EXPECT_FALSE(Playing("HookGlappingRelease"));
    bool loggedState = false;
    // The whole line must equal the state, 0, so that a longer message containing that digit does
    // not count.
    for (auto& [level, line] : log.lines) loggedState |= line == "0";
    EXPECT_EQ(loggedState, v.logs);
  }
}

TEST_F(HookGripTest, DestroyedLoadFlipsTheStateOnly) {
  HookGrip* h = Build("HookGlapping", "PickerGlapping", {{"Crate", "Box"}});
  GameObject::Destroy(GameObject::Find("Crate"));
  engine->Frame();
  EXPECT_FALSE(h->Catch);  // its leaving was reported
  EXPECT_EQ(h->Drums.get(), nullptr);
  h->Catch = true;  // as a press between the destruction and that report would find it
  h->HookBtn();
  // The state flips although there is no load to bind: the hinge stays on the hook body and no
  // clip plays, and the next press flips it back just as silently.
  EXPECT_EQ(h->Hook, 1);
  EXPECT_EQ(Bound(), BodyOf("HookBody"));
  EXPECT_FALSE(Playing("HookGlappingRelease"));
  h->HookBtn();
  EXPECT_EQ(h->Hook, 0);
  EXPECT_FALSE(Playing("HookGlapping"));
}

TEST_F(HookGripTest, OfTwoLoadsTheLastReportedIsBound) {
  HookGrip* h = Build("HookGlapping", "PickerGlapping", {{"Left", "Box"}, {"Right", "Box"}});
  // The order of reports within a step belongs to the physics engine, so a probe on the same
  // object records it instead of the test assuming Left or Right. Added after Build, it holds only
  // the events of the one step that follows.
  auto* probe = GameObject::Find("PickerGlapping")->AddComponent<ty::test::PhysicsProbe>();
  Steps(1);
  ASSERT_EQ(probe->Count("TriggerStay"), 2);
  const std::string last = probe->events.back().other;
  h->HookBtn();
  EXPECT_EQ(Bound(), BodyOf(last.c_str()));
}

TEST_F(HookGripTest, AnotherBodyLeavingClearsTheCatchUntilTheNextStep) {
  HookGrip* h = Build("HookGlapping", "PickerGlapping", {{"Crate", "Box"}, {"Stone"}});
  h->HookBtn();
  ASSERT_EQ(h->Hook, 1);
  // Any body leaving the area clears Catch, even an untagged one that was never caught; the
  // crate's next report sets it again.
  GameObject::Find("Stone")->transform().SetPosition({20, 0});
  Steps(1);
  EXPECT_FALSE(h->Catch);
  h->HookBtn();  // ignored: still holding
  EXPECT_EQ(h->Hook, 1);
  EXPECT_EQ(Bound(), BodyOf("Crate"));
  Steps(1);
  EXPECT_TRUE(h->Catch);
}

TEST_F(HookGripTest, ExtrasOnTheLoad) {
  struct Case {
    const char* type;
    const char* picker;
    Load load;
    // The rod starts at 50, drops to 5 while held and becomes 400 on release, so the release sets
    // a mass of its own and does not restore the earlier one.
    float heldMass, releasedMass;  // 50 where unchanged
    bool wheelsStopWhileHeld;
    // Only one of the two car hooks disables the car's own drive on release; the tower hook leaves
    // it enabled.
    bool driveOffAfterRelease;
  };
  const std::vector<Case> cases = {
      {"HookGlapping", "PickerGlapping", {"Crate", "Box"}, 50, 50, false, false},
      {"World2Level4HookGlapping", "PickerGlapping", {"Rod", "Rods"}, 5, 400, false, false},
      {"World2Level3HookGlapping", "PickerGlapping", {"Car", "car"}, 50, 50, true, true},
      {"World2Level3TowerHookGlapping", "TowerPickerGlapping", {"Car", "car"}, 50, 50, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    HookGrip* h = Build(c.type, c.picker, {c.load});
    GameObject* load = GameObject::Find(c.load.name);
    auto wheelsOn = [load] {
      std::vector<bool> on;
      for (auto* w : load->GetComponents<ty::WheelJoint2D>()) on.push_back(w->useMotor);
      return on;
    };
    // Sized from the load itself: two entries for the car, none for the crate and the rod, whose
    // wheel checks then compare empty lists.
    const std::vector<bool> allOn(wheelsOn().size(), true);
    h->HookBtn();
    EXPECT_FLOAT_EQ(load->GetComponent<ty::Rigidbody2D>()->mass, c.heldMass);
    EXPECT_EQ(wheelsOn(), c.wheelsStopWhileHeld ? std::vector<bool>(allOn.size(), false) : allOn);
    Steps(1);
    h->HookBtn();
    EXPECT_FLOAT_EQ(load->GetComponent<ty::Rigidbody2D>()->mass, c.releasedMass);
    EXPECT_EQ(wheelsOn(), allOn);
    if (auto* drive = load->GetComponent<World2Level3TowCarControl>()) {
      EXPECT_EQ(drive->enabled(), !c.driveOffAfterRelease);
    }
  }
}

TEST_F(HookGripTest, EveryClassIsARow) {
  // A class added to the family without an entry in kVariants fails here, since the other tests
  // would pass it by.
  EXPECT_EQ(ty::Family<HookGrip>::Rows().size(), kVariants.size());
  EXPECT_TRUE(ty::Family<HookGrip>::Unlisted().empty());
}

}  // namespace
