/*
 * Runs small scenes through the engine and checks when components are called, when objects appear
 * and die, and how scenes replace one another. Recorder components append label-dot-callback
 * strings through a file-wide pointer to a list held by the fixture, and the tests compare that
 * list after opening a scene or running frames. Other helper components act from inside Start or
 * FixedUpdate, to check how work done in mid-frame fits into the same frame. A test usually clears
 * the list before the part it measures, since opening a scene already logs Awake and OnEnable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

// Null except while an ObjectModelTest is running, when it points at the fixture's list. Log
// checks it, so a recorder that outlives or precedes the list writes nowhere.
std::vector<std::string>* gCalls = nullptr;

class Recorder : public Component {
  TY_COMPONENT(Recorder, Component)
 public:
  // Read at the moment of each call, so a recorder relabelled after it woke has "r.Awake" in the
  // list but its later calls under the new name.
  std::string label = "r";
  Ref<GameObject> other;
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void OnDisable() override { Log("OnDisable"); }
  void Start() override { Log("Start"); }
  void Update() override { if (logUpdates) Log("Update"); }
  void FixedUpdate() override { if (logUpdates) Log("FixedUpdate"); }
  void LateUpdate() override { if (logUpdates) Log("LateUpdate"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void Ping() { Log("Ping"); }
  // Off unless asked for, so tests about activation or destruction can compare whole lists without
  // counting the per-frame calls.
  bool logUpdates = false;

 private:
  void Log(const std::string& what) {
    if (gCalls) gCalls->push_back(label + "." + what);
  }
};

// Shows a hidden object from its Start, as a menu shows its first panel.
class Shower : public Component {
  TY_COMPONENT(Shower, Component)
 public:
  Ref<GameObject> target;
  void Start() override {
    // Runs while the frame is already starting components, so the target wakes in the middle of
    // that phase.
    if (target) target->SetActive(true);
  }
};

TY_REGISTER(Shower) { t.Field("target", &Shower::target); }

// Finds its hinge or body in Start and sets it going, as a machine's
// controller does on its first frame.
class Driver : public Component {
  TY_COMPONENT(Driver, Component)
 public:
  std::vector<std::string> calls;
  void Start() override {
    calls.push_back("Start");
    // The hinge is tried first because the arm in the test carries a Rigidbody2D as well; asking
    // for the body first would push the arm along instead of turning it.
    if (auto* h = GetComponent<HingeJoint2D>())
      h->motor = {90, 1e5f};
    else if (auto* rb = GetComponent<Rigidbody2D>())
      rb->SetVelocity({1, 0});
  }
  // Logged next to Start in one list, so the list shows both the number of steps and that Start
  // came ahead of them.
  void FixedUpdate() override { calls.push_back("FixedUpdate"); }
};
TY_REGISTER(Driver) {}

// Makes an object with a recorder from its first FixedUpdate.
class Spawner : public Component {
  TY_COMPONENT(Spawner, Component)
 public:
  void FixedUpdate() override {
    // One object is enough: without this guard each of the frame's five steps would add another
    // recorder to the expected list.
    if (spawned) return;
    spawned = true;
    auto* r = GameObject::Create("Late")->AddComponent<Recorder>();
    // AddComponent has already run Awake and OnEnable by now, so those two are logged as "r" and
    // what follows as "l".
    r->label = "l";
    r->logUpdates = true;
  }
  bool spawned = false;
};
TY_REGISTER(Spawner) {}

// Overrides that call their base versions, as game classes may.
class CallsBase : public Component {
  TY_COMPONENT(CallsBase, Component)
 public:
  int updates = 0, fixedUpdates = 0;
  // Counts before handing on to the base version. A count that fell short of the number of frames
  // would show that calling the base had cut off later calls.
  void Update() override {
    ++updates;
    Component::Update();
  }
  void FixedUpdate() override {
    ++fixedUpdates;
    Component::FixedUpdate();
  }
  void OnTriggerEnter2D(Collider2D* other) override { Component::OnTriggerEnter2D(other); }
};
TY_REGISTER(CallsBase) {}

// An abstract base whose Update override serves its subclasses.
class UpdatingBase : public Component {
  TY_COMPONENT(UpdatingBase, Component)
 public:
  int updates = 0;
  virtual void Hook() = 0;

 private:
  // Private and overridden nowhere below, so FromBase gets its updates purely by inheritance. A
  // check that looked at FromBase's own members alone would miss it.
  void Update() override { ++updates; }
};
class FromBase : public UpdatingBase {
  TY_COMPONENT(FromBase, UpdatingBase)
 public:
  void Hook() override {}
};
// Hook is pure virtual, so no instance of this type can be made; it is still registered, as its
// type information is used in the callback table below.
TY_REGISTER_ABSTRACT(UpdatingBase) {}
TY_REGISTER(FromBase) {}

// These names are what by-name access goes through: Invoke("Ping") in the timed work test, and
// FindField and FindMethod in the look-up test. Renaming one here breaks those strings without a
// compile error.
TY_REGISTER(Recorder) {
  t.Field("label", &Recorder::label);
  t.Field("other", &Recorder::other);
  t.Method("Ping", &Recorder::Ping);
}

class ObjectModelTest : public test::EngineTest {
 protected:
  void SetUp() override {
    // Set before the engine starts, so that no call made during set-up is lost.
    gCalls = &calls;
    EngineTest::SetUp();
  }
  void TearDown() override {
    // The engine goes down while the list still exists, since components may log as they are
    // destroyed. Clearing the pointer first would drop those calls, and leaving it set would let
    // it dangle once the fixture is gone.
    EngineTest::TearDown();
    gCalls = nullptr;
  }
  std::vector<std::string> calls;
};

TEST_F(ObjectModelTest, LifecycleOrderOverFirstFrames) {
  OpenScene("Lifecycle", [](Scene& s) {
    auto* a = s.CreateObject("A");
    auto* r = a->AddComponent<Recorder>();
    r->label = "a";
    r->logUpdates = true;
  });
  // The builder sets the label before the scene wakes, so even Awake carries "a". Start is absent
  // because no frame has run yet.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  calls.clear();
  engine->Frame();  // 1/60 s: no physics step yet
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
  calls.clear();
  engine->Frame();  // accumulated 2/60 s crosses 0.02
  // 2/60 s is about 0.033 s, enough for one 0.02 s step with about 0.013 s left over. The step
  // comes ahead of Update, and Start is not repeated.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(ObjectModelTest, ObjectShownByAStartStartsInTheSameFrame) {
  OpenScene("ShownByStart", [](Scene& s) {
    auto* panel = s.CreateObject("Panel");
    auto* r = panel->AddComponent<Recorder>();
    r->label = "p";
    r->logUpdates = true;
    // Hidden while the scene is still being built, so the panel has not woken by the time the
    // menu's Start shows it.
    panel->SetActive(false);
    s.CreateObject("Menu")->AddComponent<Shower>()->target = Ref<GameObject>(panel);
  });
  engine->Frame();
  // The list was not cleared after opening, so it also proves that Awake waited for the panel to
  // be shown. The panel then catches up on its whole first frame, Update and LateUpdate included.
  EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update",
                                             "p.LateUpdate"}));
}

TEST_F(ObjectModelTest, StartComesBeforeTheFirstFramesPhysicsSteps) {
  // Steps are the whole 0.02 s slices that fit in the first frame: none in 1/60 s, two in 0.05 s
  // with 0.01 s left over, five in 0.1 s.
  struct Case {
    double frame;
    int steps;
  };
  for (const Case& c : {Case{1.0 / 60, 0}, Case{0.05, 2}, Case{0.1, 5}}) {
    SCOPED_TRACE(c.frame);
    EngineConfig cfg;
    cfg.frameTime = c.frame;
    // Each case needs its own engine, because the frame time is given in the configuration it
    // starts with.
    StartEngine(cfg);
    OpenScene("Machines", [](Scene& s) {
      auto* mover = s.CreateObject("Mover");
      // Without gravity the body moves by what Driver's Start gave it and nothing else, which
      // makes the distance easy to predict.
      mover->AddComponent<Rigidbody2D>()->gravityScale = 0;
      mover->AddComponent<BoxCollider2D>();
      mover->AddComponent<Driver>();
      auto* arm = s.CreateObject("Arm");
      arm->transform().SetLocalPosition({5, 0});
      arm->AddComponent<Rigidbody2D>()->gravityScale = 0;
      arm->AddComponent<BoxCollider2D>()->size = {2, 0.4f};
      arm->AddComponent<HingeJoint2D>()->useMotor = true;
      arm->AddComponent<Driver>();
    });
    engine->Frame();
    // Start once, then one FixedUpdate for each step; for the 0.05 s case that is Start,
    // FixedUpdate, FixedUpdate.
    std::vector<std::string> want{"Start"};
    want.insert(want.end(), static_cast<size_t>(c.steps), "FixedUpdate");
    GameObject* mover = GameObject::Find("Mover");
    GameObject* arm = GameObject::Find("Arm");
    EXPECT_EQ(mover->GetComponent<Driver>()->calls, want);
    EXPECT_EQ(arm->GetComponent<Driver>()->calls, want);
    // Every step moved what Start set going.
    EXPECT_NEAR(mover->transform().position().x, 0.02 * c.steps, 1e-4);
    // The motor turns at 90 degrees a second, so 1.8 degrees in a 0.02 s step and 9 after five.
    // The absolute value leaves the direction of turning out of the test.
    EXPECT_NEAR(std::fabs(arm->GetComponent<HingeJoint2D>()->jointAngle()), 1.8 * c.steps, 0.2);
  }
}

// The spawner makes its object in the first of five steps. The new recorder's Start falls between
// steps one and two, so it sees four FixedUpdates, then joins Update and LateUpdate of the same
// frame.
TEST_F(ObjectModelTest, ComponentMadeDuringAStepStartsBeforeTheNextStep) {
  EngineConfig cfg;
  cfg.frameTime = 0.1;  // five steps
  StartEngine(cfg);
  OpenScene("Spawning", [](Scene& s) { s.CreateObject("Spawner")->AddComponent<Spawner>(); });
  engine->Frame();
  // Awake and OnEnable run inside AddComponent, before the label is set.
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "l.Start", "l.FixedUpdate",
                                             "l.FixedUpdate", "l.FixedUpdate", "l.FixedUpdate",
                                             "l.Update", "l.LateUpdate"}));
}

TEST_F(ObjectModelTest, PerFrameCallsFollowTheOverridesOfTheTypeAndItsBases) {
  // A row names a type, one callback bit, and whether objects of that type should receive the
  // callback.
  struct Case {
    const TypeInfo& type;
    Component::Callback callback;
    bool called;
  };
  const Case cases[] = {
      {Shower::StaticType(), Component::kUpdate, false},
      {Shower::StaticType(), Component::kFixedUpdate, false},
      {Shower::StaticType(), Component::kCollisionStay, false},
      {CallsBase::StaticType(), Component::kUpdate, true},
      {CallsBase::StaticType(), Component::kFixedUpdate, true},
      {CallsBase::StaticType(), Component::kLateUpdate, false},
      {CallsBase::StaticType(), Component::kTriggerEnter, true},
      {CallsBase::StaticType(), Component::kTriggerExit, false},
      {UpdatingBase::StaticType(), Component::kUpdate, true},
      {FromBase::StaticType(), Component::kUpdate, true},
      {FromBase::StaticType(), Component::kFixedUpdate, false},
  };
  for (const Case& c : cases) {
    // A set bit in notListening means the callback is skipped for that type, so a clear bit must
    // go with an expected call. For FromBase the Update bit is clear because of its base, while
    // FixedUpdate, overridden by neither, is set.
    EXPECT_EQ((c.type.notListening & c.callback) == 0, c.called)
        << c.type.name << " " << c.callback;
  }

  // The table checks the flags alone; this part runs real frames to see that the overrides are
  // reached as the flags say.
  OpenScene("Overrides", [](Scene& s) {
    auto* g = s.CreateObject("G");
    g->AddComponent<CallsBase>();
    g->AddComponent<FromBase>();
  });
  engine->RunFrames(6);  // 0.1 s: five steps
  auto* g = GameObject::Find("G");
  EXPECT_EQ(g->GetComponent<CallsBase>()->updates, 6);
  EXPECT_EQ(g->GetComponent<CallsBase>()->fixedUpdates, 5);
  EXPECT_EQ(g->GetComponent<FromBase>()->updates, 6);
}

TEST_F(ObjectModelTest, ScenesBuiltInCodeGoWithTheirEngine) {
  OpenScene("Mine", [](Scene& s) { s.CreateObject("Here"); });
  // The fresh engine knows nothing of "Mine", which was registered with the one before it. Opening
  // it has to fail and name the scene in the log.
  StartEngine();
  test::LogCapture log;
  EXPECT_FALSE(engine->OpenScene("Mine"));
  EXPECT_TRUE(log.Contains("Mine"));
}

TEST_F(ObjectModelTest, ActivationAndDestroyDeliverCallsOnce) {
  OpenScene("Activation", [](Scene& s) {
    auto* parent = s.CreateObject("Parent");
    auto* child = s.CreateObject("Child", parent);
    child->AddComponent<Recorder>()->label = "c";
    // The child stays active in its own right but is hidden through its parent, so its recorder
    // must not wake when the scene opens.
    parent->SetActive(false);
  });
  // The false argument lets the search reach inactive objects, which GameObject::Find passes over,
  // as the check on "Child" below shows.
  GameObject* parent = scene().FindByName("Parent", false);
  GameObject* child = scene().FindByName("Child", false);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(GameObject::Find("Child"), nullptr);

  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  EXPECT_EQ(GameObject::Find("Child"), child);
  calls.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  // Awake belongs to the first activation and does not come again. Start is missing since no frame
  // has run so far.
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
  calls.clear();

  // The raw parent and child pointers dangle once the frame below has run; the handle turns false
  // instead, so it is the one to ask afterwards.
  Ref<GameObject> handle(child);
  GameObject::Destroy(parent);
  EXPECT_TRUE(handle);  // still there until the end of the frame
  engine->Frame();
  EXPECT_FALSE(handle);
  // An object marked for destruction still lives through the frame, so its pending Start runs
  // before OnDisable and OnDestroy.
  EXPECT_EQ(calls, (std::vector<std::string>{"c.Start", "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(ObjectModelTest, DelayedDestroyWaitsForGameTime) {
  OpenScene("Delayed", [](Scene& s) { s.CreateObject("Box"); });
  Ref<GameObject> box(GameObject::Find("Box"));
  GameObject::Destroy(box.get(), 0.5f);
  // 29 frames are about 0.483 s and 31 about 0.517 s. The checks stay clear of frame 30, which
  // lands on 0.5 s where rounding could decide either way.
  engine->RunFrames(29);
  EXPECT_TRUE(box);
  engine->RunFrames(2);
  EXPECT_FALSE(box);
}

TEST_F(ObjectModelTest, PersistentObjectsSurviveSceneChange) {
  OpenScene("First", [](Scene& s) {
    auto* keep = s.CreateObject("Keeper");
    keep->AddComponent<Recorder>()->label = "k";
    s.CreateObject("Gone")->AddComponent<Recorder>()->label = "g";
  });
  GameObject::DontDestroyOnLoad(GameObject::Find("Keeper"));
  Ref<GameObject> gone(GameObject::Find("Gone"));
  // Registering does not build the scene; the builder runs when the scene is loaded at the end of
  // the frame.
  engine->sceneRegistry().Register("Second", [](Scene& s) { s.CreateObject("New"); });
  calls.clear();
  SceneManager::LoadScene("Second");
  EXPECT_EQ(scene().name(), "First");  // takes effect at the end of the frame
  engine->Frame();
  EXPECT_EQ(scene().name(), "Second");
  EXPECT_FALSE(gone);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_NE(GameObject::Find("New"), nullptr);
  // Looks for single entries instead of the whole list, because the frame also logs the Start
  // calls of both recorders.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "g.OnDestroy"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "k.OnDestroy"), calls.end());
}

// A scene loaded ahead (behind a loading screen) opens as it was loaded, with
// nothing of it run before: its objects get their lifecycle as it opens.
TEST_F(ObjectModelTest, ASceneKeptForOpeningOpensAsItWasLoaded) {
  OpenScene("Before", [](Scene& s) { s.CreateObject("Here"); });
  int builds = 0;
  engine->sceneRegistry().Register("Ahead", [&builds](Scene& s) {
    // Counts how often the scene is built, which tells a kept scene being reused from one made
    // again.
    ++builds;
    s.CreateObject("Early")->AddComponent<Recorder>()->label = "e";
  });
  engine->sceneRegistry().Register("Other", [](Scene& s) { s.CreateObject("Else"); });
  std::unique_ptr<Scene> ahead = engine->LoadDetached("Ahead");
  ASSERT_TRUE(ahead);
  // Ownership moves to the engine just below, so plain pointers are kept to compare identity once
  // the scene is open.
  const Scene* loaded = ahead.get();
  GameObject* early = ahead->FindByName("Early", false);
  engine->KeepForOpening(std::move(ahead));
  calls.clear();
  engine->RunFrames(2);
  EXPECT_TRUE(calls.empty()) << "a kept scene ran before it opened";

  ASSERT_TRUE(engine->OpenScene("Ahead"));
  // The same address and a single build show that the kept scene itself was opened, not a second
  // copy of it.
  EXPECT_EQ(&scene(), loaded);
  EXPECT_EQ(GameObject::Find("Early"), early);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"e.Awake", "e.OnEnable"}));

  // Kept under one name, another opening drops it: the next read is fresh.
  engine->KeepForOpening(engine->LoadDetached("Ahead"));
  ASSERT_TRUE(engine->OpenScene("Other"));
  ASSERT_TRUE(engine->OpenScene("Ahead"));
  // One build for the first detached load, one for the second, and one more because opening
  // "Other" dropped the kept scene. Had it been kept, the count would have stayed at two.
  EXPECT_EQ(builds, 3);
}

TEST_F(ObjectModelTest, UnknownSceneKeepsTheOpenOne) {
  OpenScene("Stay", [](Scene& s) { s.CreateObject("Here"); });
  test::LogCapture log;
  SceneManager::LoadScene("NoSuchScene");
  // The load is deferred to the end of the frame, so the failure and its log line turn up here and
  // not at the LoadScene call.
  engine->Frame();
  EXPECT_EQ(scene().name(), "Stay");
  EXPECT_TRUE(log.Contains("NoSuchScene"));
}

TEST_F(ObjectModelTest, SetParentKeepsWorldPositionOrLocal) {
  OpenScene("Parenting", [](Scene& s) {
    auto* p = s.CreateObject("P");
    p->transform().SetLocalPosition({10, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    s.CreateObject("C")->transform().SetLocalPosition({1, 1});
  });
  Transform& p = GameObject::Find("P")->transform();
  Transform& c = GameObject::Find("C")->transform();
  c.SetParent(&p, true);
  EXPECT_NEAR(c.position().x, 1, 1e-4);
  EXPECT_NEAR(c.position().y, 1, 1e-4);
  EXPECT_EQ(p.childCount(), 1);
  EXPECT_EQ(p.GetChild(0), &c);
  // Leaving the parent with the world position kept brings the local position back to (1, 1),
  // which the next call relies on.
  c.SetParent(nullptr, true);
  // Keeps the local values instead: (1, 1) doubles to (2, 2), turns by 90 degrees to (-2, 2), and
  // moves by (10, 0) to (8, 2).
  c.SetParent(&p, false);
  // local (1,1) scaled by 2, rotated 90° about (10,0)
  EXPECT_NEAR(c.position().x, 8, 1e-4);
  EXPECT_NEAR(c.position().y, 2, 1e-4);
  EXPECT_NEAR(c.rotation(), 90, 1e-4);
}

TEST_F(ObjectModelTest, InstantiateCopiesTreeAndRemapsInnerReferences) {
  OpenScene("Copy", [](Scene& s) {
    auto* root = s.CreateObject("Truck");
    auto* wheel = s.CreateObject("Wheel", root);
    auto* outside = s.CreateObject("Outside");
    auto* r = root->AddComponent<Recorder>();
    r->label = "orig";
    // One reference points inside the tree being copied and the wheel's points outside it, so the
    // two rules can be told apart.
    r->other = Ref<GameObject>(wheel);
    wheel->AddComponent<Recorder>()->other = Ref<GameObject>(outside);
  });
  GameObject* copy = GameObject::Instantiate(GameObject::Find("Truck"));
  ASSERT_NE(copy, nullptr);
  auto* rc = copy->GetComponent<Recorder>();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->label, "orig");
  // The inner reference now leads to the copy's own wheel, while the outer one below still names
  // the original object.
  EXPECT_EQ(rc->other.get(), copy->transform().GetChild(0)->gameObject());
  EXPECT_EQ(copy->transform().GetChild(0)->gameObject()->GetComponent<Recorder>()->other.get(),
            GameObject::Find("Outside"));
}

TEST_F(ObjectModelTest, ComponentsAddedAndRemovedAtRunTime) {
  OpenScene("Runtime", [](Scene& s) { s.CreateObject("Obj"); });
  GameObject* g = GameObject::Find("Obj");
  auto* r = g->AddComponent<Recorder>();  // Awake runs before the caller can set fields
  r->label = "x";
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  calls.clear();
  Ref<Recorder> h(r);
  // Given a component, Destroy removes just that component; the object stays, so g may still be
  // used after the frame while r may not.
  GameObject::Destroy(r);
  engine->Frame();
  EXPECT_FALSE(h);
  EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"x.Start", "x.OnDisable", "x.OnDestroy"}));
}

// Objects made by scenes and copies hand out their own handle; a component's
// delayed calls are made on first use and it leaves the timed work once done.
TEST_F(ObjectModelTest, HandlesAndTimedWorkOfMadeObjects) {
  OpenScene("Handles", [](Scene& s) { s.CreateObject("Obj"); });
  GameObject* g = GameObject::Find("Obj");
  GameObject* copy = GameObject::Instantiate(g);
  for (GameObject* o : {g, copy}) {
    // shared_from_this needs an object that is already owned by a shared pointer, so this checks
    // how both the scene and Instantiate create theirs.
    ASSERT_NE(o->shared_from_this(), nullptr);
    EXPECT_EQ(o->shared_from_this().get(), o);
    EXPECT_EQ(Ref<GameObject>(o).get(), o);
  }
  auto* r = g->AddComponent<Recorder>();
  // The queries and cancels below run before any delayed call exists, and must cope with there
  // being nothing to look at.
  EXPECT_FALSE(r->HasTimedWork());
  EXPECT_EQ(r->RunningSequences(), 0u);
  EXPECT_FALSE(r->IsInvoking("Ping"));
  r->CancelInvoke();
  r->StopAllCoroutines();
  r->Invoke("Ping", 0.05f);
  EXPECT_TRUE(r->HasTimedWork());
  EXPECT_TRUE(r->inTimedList);
  calls.clear();
  // Six frames are 0.1 s, twice the delay, so a call that wrongly repeated or stayed queued would
  // have time to show.
  engine->RunFrames(6);
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Start", "r.Ping"}));
  EXPECT_FALSE(r->HasTimedWork());
  EXPECT_FALSE(r->inTimedList);
}

TEST_F(ObjectModelTest, LookUpsByNameTagAndType) {
  OpenScene("Lookups", [](Scene& s) {
    auto* a = s.CreateObject("A");
    a->tag = "Box";
    auto* b = s.CreateObject("B");
    b->tag = "Box";
    b->AddComponent<Recorder>();
    s.CreateObject("Hidden")->SetActive(false);
  });
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Box").size(), 2u);
  EXPECT_EQ(GameObject::FindObjectOfType<Recorder>()->gameObject()->name, "B");
  // This object exists but is inactive, unlike "Nope", which does not exist; both give null.
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("Nope"), nullptr);
  const TypeInfo* t = TypeRegistry::Get().Find("Recorder");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->FindField("label"), nullptr);
  EXPECT_NE(t->FindMethod("Ping"), nullptr);
}

}  // namespace
}  // namespace ty
