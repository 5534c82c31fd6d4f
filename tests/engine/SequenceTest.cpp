/*
 * Checks in which frame coroutine sequences and delayed calls run, and what stops them. Game time
 * here is the frame number divided by 60, so frame 3 is at 0.05 s and a wait ends in the first
 * frame at or past its due time. Sequences and callbacks write "label@frame" marks or frame
 * numbers, which the tests compare with lists worked out by hand. Table tests call SetUp again for
 * each case, so that frame numbers and the host start afresh.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

using Marks = std::vector<std::string>;

// "label@frame", so that a test reads which step ran in which frame.
void Mark(Marks* m, const std::string& label) {
  m->push_back(label + "@" + std::to_string(Time::frameCount));
}

class SeqHost : public Component {
  TY_COMPONENT(SeqHost, Component)
 public:
  // A slot for code a test wants run inside Update. It holds one function, so setting it again
  // replaces the last one.
  std::function<void()> onUpdate;
  std::vector<int64_t> ticks, pings;
  bool cancelOnThirdTick = false;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void Tick() {
    ticks.push_back(Time::frameCount);
    // Cancels from inside the call being cancelled, after the frame has been recorded, so the
    // third call still shows in ticks.
    if (cancelOnThirdTick && ticks.size() == 3) CancelInvoke("Tick");
  }
  void Ping() { pings.push_back(Time::frameCount); }
};
// Invoke, CancelInvoke and IsInvoking take these names as strings; a method that is not registered
// here cannot be called that way.
TY_REGISTER(SeqHost) {
  t.Method("Tick", &SeqHost::Tick);
  t.Method("Ping", &SeqHost::Ping);
}

enum class Kind { Zero, Short, Long, Real, Frame, TwoFrames, UntilFlag, UntilAlready };

// Takes pointers because the sequence outlives the call that creates it: marks and flag have to
// stay alive until it ends.
Sequence WaitThenMark(Kind kind, Marks* marks, const bool* flag) {
  switch (kind) {
    case Kind::Zero:
      co_await WaitSeconds(0);
      break;
    case Kind::Short:
      co_await WaitSeconds(0.025);
      break;  // longer than a frame, not a whole number of them
    case Kind::Long:
      co_await WaitSeconds(0.1);
      break;
    case Kind::Real:
      co_await WaitRealSeconds(0.1);
      break;
    case Kind::Frame:
      co_await WaitFrame();
      break;
    case Kind::TwoFrames:
      co_await WaitFrame();
      co_await WaitFrame();
      break;
    case Kind::UntilFlag:
      // Captures the pointer, not the value, so each check sees the flag as it is at that moment.
      co_await WaitUntil([flag] { return *flag; });
      break;
    case Kind::UntilAlready:
      co_await WaitUntil([] { return true; });
      break;
  }
  Mark(marks, "done");
}

class SequenceTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    OpenScene("SequenceYard", [](Scene& s) {
      s.CreateObject("Host")->AddComponent<SeqHost>();
      s.CreateObject("Other")->AddComponent<SeqHost>();
    });
    host = GameObject::Find("Host")->GetComponent<SeqHost>();
  }
  // Runs fn in the Update of the given frame.
  void AtFrame(int64_t frame, std::function<void()> fn, SeqHost* on = nullptr) {
    SeqHost* h = on ? on : host;
    // The frame test sits inside the stored function, so fn runs in that one frame although Update
    // runs in each.
    h->onUpdate = [frame, fn = std::move(fn)] {
      if (Time::frameCount == frame) fn();
    };
  }
  SeqHost* host = nullptr;
};

TEST_F(SequenceTest, WaitsResumeInTheFrameTheirWaitEnds) {
  // Each starts in the Update of frame 3 (game time 0.05); a sequence resumes
  // in the frame step that follows Update.
  struct Case {
    const char* name;
    Kind kind;
    Marks expected;
  } cases[] = {
      {"zero wait: later in the same frame", Kind::Zero, {"started@3", "done@3"}},
      {"0.025 s: first frame at or past 0.075", Kind::Short, {"started@3", "done@5"}},
      {"0.1 s of game time", Kind::Long, {"started@3", "done@9"}},
      {"0.1 s of real time", Kind::Real, {"started@3", "done@9"}},
      {"one frame", Kind::Frame, {"started@3", "done@4"}},
      {"two frames", Kind::TwoFrames, {"started@3", "done@5"}},
      {"until a flag set in frame 6", Kind::UntilFlag, {"started@3", "done@6"}},
      {"until something already true: no wait at all", Kind::UntilAlready, {"done@3", "started@3"}},
  };
  // StartCoroutine runs the body up to its first real wait before it returns. That is why an
  // already true condition marks "done" before "started", while WaitSeconds(0) still suspends and
  // comes after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Marks marks;
    bool flag = false;
    AtFrame(3, [&] {
      host->StartCoroutine(WaitThenMark(c.kind, &marks, &flag));
      Mark(&marks, "started");
    });
    // Update comes before the sequence step, so a flag raised here in frame 6 is seen by the
    // waiting sequence in the same frame.
    GameObject::Find("Other")->GetComponent<SeqHost>()->onUpdate = [&] {
      if (Time::frameCount == 6) flag = true;
    };
    engine->RunFrames(12);
    EXPECT_EQ(marks, c.expected);
    EXPECT_EQ(host->RunningSequences(), 0u);
  }
}

TEST_F(SequenceTest, GameAndRealTimeWaitsFollowTheirOwnClocks) {
  Marks marks;
  auto waitGame = [](Marks* m) -> Sequence {
    co_await WaitSeconds(5);
    Mark(m, "game");
  };
  auto waitReal = [](Marks* m) -> Sequence {
    co_await WaitRealSeconds(5);
    Mark(m, "real");
  };
  host->StartCoroutine(waitGame(&marks));
  host->StartCoroutine(waitReal(&marks));
  engine->RunFrames(2);
  // Only the real wait is now past its 5 seconds; game time is still 0.05 s in the next frame, so
  // "game" must not appear yet.
  Time::realtimeSinceStartup += 10;  // the real clock jumps (a stall the game clock never saw)
  engine->Frame();
  EXPECT_EQ(marks, (Marks{"real@3"}));
  Time::time += 10;
  engine->Frame();
  EXPECT_EQ(marks, (Marks{"real@3", "game@4"}));
}

Sequence Child(Marks* m, double wait) {
  Mark(m, "child-start");
  // Skips the await for 0, since even a zero wait would suspend. Without it the child runs to its
  // end inside the parent's co_await.
  if (wait > 0) co_await WaitSeconds(wait);
  Mark(m, "child-end");
}

Sequence GrandParent(Marks* m);
Sequence Parent(Marks* m) {
  Mark(m, "parent-start");
  co_await Child(m, 0);  // finishes at once: the parent goes straight on
  Mark(m, "parent-after-instant");
  co_await Child(m, 0.05);
  Mark(m, "parent-end");
}
Sequence GrandParent(Marks* m) {
  co_await WaitFrame();
  Mark(m, "grand-start");
  co_await Parent(m);
  Mark(m, "grand-end");
}

TEST_F(SequenceTest, NestedSequencesRunAsOne) {
  Marks marks;
  host->StartCoroutine(GrandParent(&marks));
  engine->RunFrames(8);
  // The child starts at once when awaited, and its parents resume in the same
  // step in which it ends: 0.05 s after frame 1 is frame 4.
  EXPECT_EQ(marks, (Marks{"grand-start@1", "parent-start@1", "child-start@1", "child-end@1",
                          "parent-after-instant@1", "child-start@1", "child-end@4", "parent-end@4",
                          "grand-end@4"}));
  EXPECT_EQ(host->RunningSequences(), 0u);
}

// The name is taken by value so that it is copied into the coroutine; a reference would point at a
// temporary that is gone after the first wait.
Sequence Counter(Marks* m, std::string name, int* count) {
  for (;;) {
    ++*count;
    Mark(m, name);
    co_await WaitFrame();
  }
}

Sequence Stopper(Marks* m, SeqHost* host, bool restart) {
  co_await WaitFrame();
  Mark(m, "stop");
  // This also stops the sequence that is running. Its current step goes on to the next co_await,
  // which is why the restart below still happens.
  host->StopAllCoroutines();
  if (restart) host->StartCoroutine(Child(m, 0.02));
  co_await WaitFrame();
  Mark(m, "stopper-after-stop");  // never: it was stopped at its last wait
}

TEST_F(SequenceTest, StopAllCoroutinesFromInsideARunningSequence) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "then starts a new one" : "stops only");
    SetUp();
    Marks marks;
    int a = 0, c = 0;
    host->StartCoroutine(Counter(&marks, "a", &a));
    host->StartCoroutine(Stopper(&marks, host, restart));
    host->StartCoroutine(Counter(&marks, "c", &c));
    // Drops the marks both counters made inside StartCoroutine, before any frame ran.
    marks.clear();
    engine->RunFrames(5);
    // a runs before the stopper in frame 1; c, after it, is stopped unrun.
    Marks expected = {"a@1", "stop@1"};
    if (restart) {
      // What is started after the stop belongs to the new run and survives it.
      expected.insert(expected.end(), {"child-start@1", "child-end@3"});
    }
    // The restarted child begins at 1/60 s, so its 0.02 s end at about 0.037, after frame 2
    // (0.033) and before frame 3 (0.05).
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(host->RunningSequences(), 0u);
  }
}

TEST_F(SequenceTest, OwnerDeactivatedOrDestroyedEndsThem) {
  // The undo step calls this while Other is inactive, so the lookup has to find inactive objects
  // too.
  auto other = [this] { return scene().FindByName("Other", false); };
  struct Case {
    const char* name;
    std::function<void(SeqHost*)> act, undo;
    int runs;  // the start, then one per frame while it lives
  } cases[] = {
      {"object deactivated", [](SeqHost* h) { h->gameObject()->SetActive(false); },
       [](SeqHost* h) { h->gameObject()->SetActive(true); }, 3},
      {"parent deactivated",
       [&](SeqHost* h) {
         h->transform().SetParent(&other()->transform());
         other()->SetActive(false);
       },
       [&](SeqHost*) { other()->SetActive(true); }, 3},
      // Destruction takes effect at the end of the frame: frame 3 still runs it.
      {"object destroyed", [](SeqHost* h) { GameObject::Destroy(h->gameObject()); }, nullptr, 4},
      {"component destroyed", [](SeqHost* h) { GameObject::Destroy(h); }, nullptr, 4},
      {"component only disabled", [](SeqHost* h) { h->SetEnabled(false); }, nullptr, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Marks marks;
    int n = 0;
    host->StartCoroutine(Counter(&marks, "n", &n));
    host->Invoke([&] { Mark(&marks, "invoked"); }, 0.1f);
    engine->RunFrames(2);
    // host is a plain pointer that may not be read after destruction; the Ref turns false instead,
    // and that is what is checked below.
    Ref<SeqHost> h(host);
    c.act(host);
    engine->RunFrames(10);
    if (c.undo) {
      c.undo(host);  // coming back does not bring the old sequences back
      ASSERT_TRUE(host->gameObject()->activeInHierarchy());
      engine->RunFrames(3);
      EXPECT_EQ(host->RunningSequences(), 0u);
    }
    // One run at the start and one in each of the first two frames give 3. Destruction lets frame
    // 3 run as well, for 4, and a disabled component goes on through all 12 frames, for 13.
    EXPECT_EQ(n, c.runs);
    if (c.runs == 13) {  // a disabled component keeps its sequences and delayed calls
      EXPECT_NE(std::find(marks.begin(), marks.end(), "invoked@6"), marks.end());
    }
    if (!c.undo && c.runs != 13) {
      EXPECT_FALSE(h);
    }
  }
}

TEST_F(SequenceTest, SequenceThatDeactivatesItsOwnObjectEndsThere) {
  Marks marks;
  auto selfOff = [](Marks* m, SeqHost* h) -> Sequence {
    co_await WaitFrame();
    // The object goes inactive at once, but the step is not cut short; the sequence ends at its
    // next wait.
    h->gameObject()->SetActive(false);
    Mark(m, "rest of this step still runs");
    co_await WaitFrame();
    Mark(m, "never");
  };
  host->StartCoroutine(selfOff(&marks, host));
  engine->RunFrames(4);
  EXPECT_EQ(marks, (Marks{"rest of this step still runs@1"}));
  EXPECT_EQ(host->RunningSequences(), 0u);
}

// Each case schedules calls before frame 1 and runs 18 frames, up to 0.3 s. Repeats count from the
// due time, not from the frame that ran them: with a start of 0 and 0.1 s between, calls are due
// at 0, 0.1 and 0.2 and run in frames 1, 6 and 12.
TEST_F(SequenceTest, InvokeByNameRunsOnGameTime) {
  struct Case {
    const char* name;
    std::function<void(SeqHost*)> start;
    std::vector<int64_t> ticks;
  } cases[] = {
      {"once after 0.1 s", [](SeqHost* h) { h->Invoke("Tick", 0.1f); }, {6}},
      {"at once: the next delayed-call step", [](SeqHost* h) { h->Invoke("Tick", 0); }, {1}},
      {"repeating every 0.05 s after 0.1 s",
       [](SeqHost* h) { h->InvokeRepeating("Tick", 0.1f, 0.05f); },
       {6, 9, 12, 15, 18}},
      {"repeating, cancelled from its own third call",
       [](SeqHost* h) {
         // Without the cancel a fourth call, due at 0.3 s, would run in frame 18.
         h->cancelOnThirdTick = true;
         h->InvokeRepeating("Tick", 0, 0.1f);
       },
       {1, 6, 12}},
      {"cancelled by name before it is due",
       [](SeqHost* h) {
         h->Invoke("Tick", 0.1f);
         h->CancelInvoke("Tick");
       },
       {}},
      {"cancel all",
       [](SeqHost* h) {
         h->InvokeRepeating("Tick", 0, 0.05f);
         h->CancelInvoke();
       },
       {}},
      {"a sooner call added while a later one waits",
       [](SeqHost* h) {
         h->Invoke("Tick", 0.2f);
         h->onUpdate = [h] {
           // Frame 2 is at 0.033 s, so this call is due at 0.073 and runs in frame 5, ahead of the
           // one waiting for frame 12.
           if (Time::frameCount == 2) h->Invoke("Tick", 0.04f);
         };
       },
       {5, 12}},
      {"cancelled while it waits, then asked for again",
       [](SeqHost* h) {
         h->Invoke("Tick", 0.2f);
         h->onUpdate = [h] {
           if (Time::frameCount != 3) return;
           h->CancelInvoke();
           // Counts from frame 3: 0.05 + 0.1 = 0.15 s, which is frame 9. A 12 in the list would
           // mean the cancelled call survived.
           h->Invoke("Tick", 0.1f);
         };
       },
       {9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.start(host);
    engine->RunFrames(18);
    EXPECT_EQ(host->ticks, c.ticks);
  }
}

TEST_F(SequenceTest, CancelInvokeByNameLeavesTheOthers) {
  host->InvokeRepeating("Tick", 0, 0.05f);
  host->InvokeRepeating("Ping", 0, 0.05f);
  // A delayed call without a name, not due within this test, is pending while calls are cancelled
  // and looked up by name.
  host->Invoke([] {}, 1);
  EXPECT_TRUE(host->IsInvoking("Tick"));
  engine->RunFrames(4);
  host->CancelInvoke("Tick");
  EXPECT_FALSE(host->IsInvoking("Tick"));
  EXPECT_TRUE(host->IsInvoking("Ping"));
  engine->RunFrames(6);
  EXPECT_EQ(host->ticks, (std::vector<int64_t>{1, 3}));
  // Ping keeps its rhythm through Tick's cancellation: due at 0, 0.05, 0.1 and 0.15 s.
  EXPECT_EQ(host->pings, (std::vector<int64_t>{1, 3, 6, 9}));

  test::LogCapture log;
  // An unknown name is logged and nothing is scheduled.
  host->Invoke("NoSuchOperation", 0);
  EXPECT_TRUE(log.Contains("NoSuchOperation"));
  EXPECT_FALSE(host->IsInvoking("NoSuchOperation"));
}

TEST_F(SequenceTest, DestroyCancelsDelayedCalls) {
  host->InvokeRepeating("Tick", 0, 0.05f);
  engine->RunFrames(2);
  // Holds the object so that host can still be read after it has left the game.
  std::shared_ptr<GameObject> keep = host->gameObject()->shared_from_this();
  GameObject::Destroy(host->gameObject());  // still there, and still called, in frame 3
  engine->RunFrames(10);
  EXPECT_TRUE(keep->IsPendingDestroy());  // held here, so not freed, but gone from the game
  // The next call was due at 0.1 s, frame 6, and must not come even though the object is still in
  // memory.
  EXPECT_EQ(host->ticks, (std::vector<int64_t>{1, 3}));
  EXPECT_FALSE(host->IsInvoking("Tick"));
}

}  // namespace
}  // namespace ty
