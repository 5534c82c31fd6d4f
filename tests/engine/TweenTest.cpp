/*
 * Runs tweens through whole engine frames and checks the values they write, when they complete and
 * when their handles go dead. The fixture opens a small scene and makes float tweens that read and
 * write one shared number, so tweens of one test build on each other's writes. Expected values are
 * worked out by hand from the frame length: a tween of 0.5 s takes 30 frames, and linear progress
 * after 15 of them is one half. The two tests at the top check the ease curves alone, without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

// The frame counts in the tests rest on this length: 0.1 s is 6 frames, 0.25 s is 15.
constexpr float kFrame = 1.0f / 60;  // the headless frame

class TweenTarget : public Component {
  TY_COMPONENT(TweenTarget, Component)
 public:
  float value = 0;
  // Set by a test to run code inside the frame's Update step; left empty, Update does nothing.
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};
TY_REGISTER(TweenTarget) {
  t.Field("value", &TweenTarget::value);
}

// Parent sits at (10, 0) with scale 2, so Child's local and world positions differ: local (2, 1)
// is world (14, 2).
class TweenTest : public test::EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    OpenScene("TweenYard", [](Scene& s) {
      s.CreateObject("Box")->AddComponent<TweenTarget>();
      auto* parent = s.CreateObject("Parent");
      parent->transform().SetLocalPosition({10, 0});
      parent->transform().SetLocalScale({2, 2, 1});
      s.CreateObject("Child", parent);
    });
    // Looked up once, so a test that destroys the box must set this pointer again before it makes
    // another tween on it.
    box = GameObject::Find("Box");
  }
  TweenManager& tweens() { return engine->tweens(); }

  // A float tween on the box that counts what it writes.
  Tween FloatTween(float to, float duration, GameObject* target = nullptr) {
    // Null stands for the box here; a tween without a target has to be made through To directly.
    GameObject* g = target ? target : box;
    // Getter and setter go through the fixture, so a second tween starts from whatever the first
    // one, or the test itself, left in value.
    return tweens().To<float>(
        g, [this] { return value; },
        [this](const float& v) {
          value = v;
          ++writes;
        },
        to, duration);
  }

  GameObject* box = nullptr;
  float value = 0;
  int writes = 0;
};

TEST(TweenEase, EveryCurveRunsFromZeroToOne) {
  // Walks the enum by number, so a curve is covered only if its value lies between Linear and
  // OutElastic.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutElastic); ++e) {
    SCOPED_TRACE(e);
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5);
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5);
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), -3), 0, 1e-5);  // progress is clamped
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 7), 1, 1e-5);
  }
}

// The back and elastic curves leave the range 0 to 1 on the way: InBack is at -0.0877 at half
// time, and OutBack mirrors it with 1 + 0.0877. InOutQuad squares and doubles in its first half: 2
// * 0.25 * 0.25 = 0.125.
TEST(TweenEase, CurvesHaveTheirShape) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InSine, 0.5f, 0.29289f},    {Ease::OutSine, 0.5f, 0.70711f},
      {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InBack, 0.5f, -0.08770f},
      {Ease::OutBack, 0.5f, 1.08770f},   {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.76563f}, {Ease::OutElastic, 0.1f, 1.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4);
  }
  // The in-out curves are point-symmetric about the middle.
  for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine, Ease::InOutBack})
    for (float t : {0.1f, 0.3f, 0.45f})
      EXPECT_NEAR(Evaluate(e, t) + Evaluate(e, 1 - t), 1, 1e-5) << static_cast<int>(e);
}

TEST_F(TweenTest, EndsOnTheFrameItsDurationHasPassed) {
  value = 2;
  int completions = 0;
  FloatTween(8, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  // 15 of 30 frames at linear ease: 2 + (8 - 2) * 0.5 = 5.
  engine->RunFrames(15);
  EXPECT_NEAR(value, 5, 1e-4);
  // Frame 29 is still short of the end; the next one must land on 8 exactly and complete.
  engine->RunFrames(14);
  EXPECT_LT(value, 8);
  EXPECT_EQ(completions, 0);
  engine->Frame();
  EXPECT_FLOAT_EQ(value, 8);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
  int writesAtEnd = writes;
  engine->RunFrames(5);
  EXPECT_EQ(writes, writesAtEnd);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, MadeInAFrameItEndsWithADelayedCallOfTheSameLength) {
  auto* target = box->GetComponent<TweenTarget>();
  bool called = false, completed = false;
  // Starts the delayed call and the tween in the same Update, so both count their 0.5 s from the
  // same moment.
  target->onUpdate = [&] {
    if (Time::frameCount != 3) return;
    target->Invoke([&] { called = true; }, 0.5f);
    FloatTween(1, 0.5f).OnComplete([&] { completed = true; });
  };
  for (int i = 0; i < 40; ++i) {
    engine->Frame();
    // Compared after each frame, so a difference of a single frame between the two fails.
    ASSERT_EQ(called, completed) << "frame " << Time::frameCount;
  }
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  value = 0;
  FloatTween(10, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
  engine->RunFrames(10);
  EXPECT_EQ(writes, 0);  // still waiting
  value = 6;             // moved by someone else during the delay
  engine->RunFrames(5);  // 0.25 s have passed: it starts from 6
  EXPECT_FLOAT_EQ(value, 6);
  // Half of the 0.5 s run: 6 + (10 - 6) * 0.5 = 8. A start value read at creation would give 5.
  engine->RunFrames(15);
  EXPECT_NEAR(value, 8, 1e-4);
  engine->RunFrames(15);
  EXPECT_FLOAT_EQ(value, 10);
}

// A frame count splits into whole legs and a rest. 40 is 30 + 10, so the yoyo is a third of the
// way back: 10 - 3.3333 = 6.6667. 612 is 20 legs and 12 frames, 0.4 of a forward leg, so 4; at 642
// one more leg has passed and the same share runs backwards, so 6.
TEST_F(TweenTest, LoopsRestartOrSwingBack) {
  struct Case {
    int loops;
    LoopType type;
    int frames;  // after the frame of creation; 30 frames make one loop
    float expected;
    bool completed;
  } cases[] = {
      {2, LoopType::Restart, 45, 5, false},  // halfway through the second pass, going up again
      {2, LoopType::Restart, 60, 10, true},
      {2, LoopType::Yoyo, 45, 5, false},  // halfway back
      {2, LoopType::Yoyo, 40, 6.6667f, false},
      {2, LoopType::Yoyo, 60, 0, true},  // two legs end where it began
      {3, LoopType::Yoyo, 90, 10, true},
      {-1, LoopType::Yoyo, 612, 4, false},  // endless: the 21st leg goes forward again
      {-1, LoopType::Yoyo, 642, 6, false},  // and the 22nd back
      {-1, LoopType::Restart, 610, 3.3333f, false},
      {0, LoopType::Restart, 30, 10, true},  // zero loops means one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart")
                                    << " after " << c.frames);
    // An endless tween of an earlier case would otherwise go on writing the shared value.
    tweens().KillAll();
    value = 0;
    bool completed = false;
    FloatTween(10, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      completed = true;
    });
    engine->RunFrames(c.frames);
    EXPECT_NEAR(value, c.expected, 1e-3);
    EXPECT_EQ(completed, c.completed);
  }
}

TEST_F(TweenTest, RealTimeTweensFollowTheRealClock) {
  float game = 0, real = 0;
  auto make = [&](float& v) {
    return tweens().To<float>(
        box, [&v] { return v; }, [&v](const float& x) { v = x; }, 1.0f, 0.5f);
  };
  make(game).SetEase(Ease::Linear);
  make(real).SetEase(Ease::Linear).SetRealTime();
  engine->Frame();
  // Game seconds come first, real seconds second: 0.25 of 0.5 s adds half the way to the real-time
  // tween and nothing to the other.
  tweens().Advance(0, 0.25f);  // real time runs on while game time stands
  // Share of the way covered by the one full frame, which moved both tweens: 1/60 over 0.5 is
  // 1/30.
  const float step = kFrame / 0.5f;
  EXPECT_NEAR(game, step, 1e-5);
  EXPECT_NEAR(real, step + 0.5f, 1e-5);
  tweens().Advance(0.25f, 0);
  EXPECT_NEAR(game, step + 0.5f, 1e-5);
  EXPECT_NEAR(real, step + 0.5f, 1e-5);
}

TEST_F(TweenTest, TweenMadeInOnCompleteRunsFromTheNextFrame) {
  std::vector<int64_t> frames;
  // Ends on frame 6, and its callback makes two more tweens while the pass is still running.
  FloatTween(1, 0.1f).OnComplete([&] {
    frames.push_back(Time::frameCount);
    // With no duration it completes on its first step, which comes a frame after this callback.
    FloatTween(2, 0).OnComplete([&] { frames.push_back(Time::frameCount); });
    FloatTween(3, 0.1f).SetEase(Ease::Linear);
  });
  engine->RunFrames(6);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_FLOAT_EQ(value, 1);  // the new tweens have not touched the value yet
  // The linear tween reads its start only in this frame, after the instant one has written; read
  // at creation, it would start from 1.
  engine->Frame();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
  // The instant tween wrote 2, then the linear one went one frame from 2 towards 3.
  EXPECT_NEAR(value, 2 + kFrame / 0.1f, 1e-4);
}

TEST_F(TweenTest, KillStopsOrCompletes) {
  int completions = 0;
  value = 0;
  Tween plain = FloatTween(10, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  engine->RunFrames(15);
  // Half of the way from 0 to 10 has run, so 5 has to stay, and a plain kill calls no completion.
  plain.Kill();
  EXPECT_FALSE(plain.IsActive());
  engine->RunFrames(40);
  EXPECT_NEAR(value, 5, 1e-4);
  EXPECT_EQ(completions, 0);

  // Three yoyo legs run from 5 to 20, back to 5 and to 20 again, so the end is 20; with two legs
  // it would be the start value.
  Tween done = FloatTween(20, 0.5f).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completions; });
  done.Kill(true);  // not even started: it reads its start, then jumps to the end
  EXPECT_FLOAT_EQ(value, 20);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(done.IsActive());
  // A handle to a finished tween does nothing.
  done.SetLoops(-1).SetDelay(1).OnComplete([&] { completions += 100; }).Kill(true);
  // If the dead handle still took the callback and ran it, the count would be over 100 here.
  engine->RunFrames(40);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillByTargetLeavesOtherTweens) {
  GameObject* other = GameObject::Find("Parent");
  int completions = 0;
  FloatTween(1, 0.5f).OnComplete([&] { ++completions; });
  FloatTween(1, 0.5f).OnComplete([&] { ++completions; });
  // Tied to Parent's transform, so a kill by the box has to pass it over.
  Tween kept = TweenScale(other->transform(), {3, 3, 1}, 0.5f);
  // With true, both tweens on the box complete at once, though no frame has run since they were
  // made.
  tweens().Kill(box, true);
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(kept.IsActive());
  engine->Frame();
  EXPECT_EQ(tweens().ActiveCount(), 1u);
}

// Both tweens are due on frame 6. The first one's callback empties the manager in the middle of
// the pass, so the second must not complete even in that same frame.
TEST_F(TweenTest, KillAllFromACallbackSkipsTheRestOfThePass) {
  int second = 0;
  FloatTween(1, 0.1f).OnComplete([&] { tweens().KillAll(); });
  FloatTween(1, 0.1f).OnComplete([&] { ++second; });
  engine->RunFrames(10);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, TweenOfAGoneTargetIsDroppedSilently) {
  struct Case {
    const char* what;
    bool holdObject;  // someone still holds the object: it is pending destroy, not freed
    bool destroyComponent;
  } cases[] = {
      {"destroyed object", false, false},
      {"object pending destroy", true, false},
      {"removed component", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* g = GameObject::Create(std::string("Gone-") + c.what);
    auto* comp = g->AddComponent<TweenTarget>();
    // The extra owner keeps the object from being freed, so the tween has to go by the destroyed
    // state and not by whether the object still exists in memory.
    std::shared_ptr<GameObject> hold = c.holdObject ? g->shared_from_this() : nullptr;
    int completions = 0, writesSeen = 0;
    // Writes through comp, which may be freed once the destroy has taken effect, so a late write
    // would also touch dead memory.
    auto setter = [&](const float& v) {
      comp->value = v;
      ++writesSeen;
    };
    auto getter = [&] { return comp->value; };
    // In the component case the tween is tied to the component alone, whose object lives on.
    Tween t = c.destroyComponent
                  ? tweens().To<float>(static_cast<Component*>(comp), getter, setter, 1.0f, 0.5f)
                  : tweens().To<float>(g, getter, setter, 1.0f, 0.5f);
    t.OnComplete([&] { ++completions; });
    engine->RunFrames(3);
    ASSERT_GT(writesSeen, 0);
    int before = writesSeen;
    if (c.destroyComponent)
      GameObject::Destroy(comp);
    else
      GameObject::Destroy(g);
    engine->Frame();  // still there in this frame's tween step; gone at its end
    EXPECT_EQ(writesSeen, before + 1);
    // Twice the 30 frames the tween needs, so one that was still running would have written and
    // completed by now.
    engine->RunFrames(60);
    EXPECT_EQ(writesSeen, before + 1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
    // Only the component was removed in this case; its object is cleared away here, before the
    // next one.
    if (c.destroyComponent) GameObject::Destroy(g);
    engine->Frame();
  }
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, SceneChangeDropsTweensOfTheOldScene) {
  GameObject* keeper = GameObject::Create("Keeper");
  GameObject::DontDestroyOnLoad(keeper);
  int oldDone = 0, keptDone = 0;
  FloatTween(1, 0.5f).OnComplete([&] { ++oldDone; });
  TweenLocalPosition(keeper->transform(), {4, 0}, 0.5f).OnComplete([&] { ++keptDone; });
  engine->sceneRegistry().Register("TweenElsewhere", [](Scene& s) { s.CreateObject("Else"); });
  // The box goes with the old scene while the keeper stays. 40 frames are more than either tween
  // needs, so a count of 0 means dropped, not unfinished.
  SceneManager::LoadScene("TweenElsewhere");
  engine->RunFrames(40);
  EXPECT_EQ(oldDone, 0);
  EXPECT_EQ(keptDone, 1);
  EXPECT_FLOAT_EQ(keeper->transform().localPosition().x, 4);
}

TEST_F(TweenTest, FreeTweenRunsWithoutATarget) {
  float v = 0;
  bool done = false;
  tweens()
      .To<float>(
          nullptr, [&] { return v; }, [&](const float& x) { v = x; }, 3.0f, 0.2f)
      .OnComplete([&] { done = true; });
  // 0.2 s is 12 frames; the 13th is a margin.
  engine->RunFrames(13);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(v, 3);
}

TEST_F(TweenTest, TransformTweensMoveTheirProperty) {
  Transform& child = GameObject::Find("Child")->transform();
  Transform& b = box->transform();
  TweenPosition(child, {14, 2}, 0.5f);  // world position under a scaled parent
  TweenLocalPosition(b, {0, 6}, 0.5f);
  // The delay holds Parent's scale at 2 until the child's position has been checked. Delay and run
  // take 60 + 30 frames, the sum of the next three runs.
  TweenScale(GameObject::Find("Parent")->transform(), {4, 4, 1}, 0.5f).SetDelay(1);
  TweenRotation(b, 90, 0.5f);
  engine->RunFrames(15);
  // The default curve eases out: three quarters of the way at half time.
  EXPECT_NEAR(b.localPosition().y, 4.5f, 1e-3);
  EXPECT_NEAR(b.rotation(), 67.5f, 1e-3);
  engine->RunFrames(15);
  EXPECT_NEAR(child.position().x, 14, 1e-4);
  EXPECT_NEAR(child.position().y, 2, 1e-4);
  EXPECT_NEAR(child.localPosition().x, 2, 1e-4);  // (14-10)/2
  EXPECT_FLOAT_EQ(b.localPosition().y, 6);
  EXPECT_FLOAT_EQ(b.rotation(), 90);
  engine->RunFrames(60);
  EXPECT_FLOAT_EQ(GameObject::Find("Parent")->transform().localScale().x, 4);

  Transform& inner = GameObject::Find("Child")->transform();
  // A turned parent makes local and world rotation differ: 10 local is 40 in the world.
  GameObject::Find("Parent")->transform().SetLocalRotation(30);
  TweenLocalRotation(inner, 10, 0.1f);
  engine->RunFrames(8);
  EXPECT_FLOAT_EQ(inner.localRotation(), 10);
  EXPECT_FLOAT_EQ(inner.rotation(), 40);
}

TEST_F(TweenTest, AHandleSaysWhetherItsTweenStillRuns) {
  struct Case {
    const char* what;
    // Plain function pointers can't capture, so each case is handed the fixture and the handle.
    void (*end)(TweenTest&, Tween&);  // null: left to run
    bool active;
  };
  const Case cases[] = {
      {"running", nullptr, true},
      {"killed", [](TweenTest&, Tween& t) { t.Kill(); }, false},
      {"completed by kill", [](TweenTest&, Tween& t) { t.Kill(true); }, false},
      {"all killed", [](TweenTest& f, Tween&) { f.tweens().KillAll(); }, false},
      {"ran out", [](TweenTest&, Tween&) { Engine::Get().RunFrames(40); }, false},
      // Gone at the end of the frame: the next pass lets its tween go.
      {"target destroyed",
       [](TweenTest& f, Tween&) {
         GameObject::Destroy(f.box);
         Engine::Get().Frame();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tween t = FloatTween(1, 0.5f);
    engine->Frame();
    if (c.end) c.end(*this, t);
    engine->Frame();
    EXPECT_EQ(t.IsActive(), c.active);
    // Ends the case that was left running, so its handle has to go dead as well.
    tweens().KillAll();
    EXPECT_FALSE(t.IsActive());
    // Makes the box again after a case that destroyed it, so the cases can stand in any order.
    if (!GameObject::Find("Box")) box = GameObject::Create("Box");
  }
}

TEST_F(TweenTest, ASceneOpenedFromACallbackMidPassDropsTheRestOfTheOldScene) {
  // The first tween's completion opens another scene at once: the pass goes
  // on over tweens whose targets the scene change took away.
  engine->sceneRegistry().Register("TweenAway", [](Scene& s) { s.CreateObject("Away"); });
  int laterWrites = 0;
  // Fires on frame 6 with the pass under way. The tween on Child was made after this one, so its
  // target is gone by the time its turn comes.
  FloatTween(1, 0.1f).OnComplete([this] { engine->OpenScene("TweenAway"); });
  GameObject* child = GameObject::Find("Child");
  Tween later = tweens().To<float>(
      child, [] { return 0.0f; }, [&](const float&) { ++laterWrites; }, 1.0f, 1.0f);
  bool freeDone = false;
  tweens()
      .To<float>(
          nullptr, [] { return 0.0f; }, [](const float&) {}, 1.0f, 0.2f)
      .OnComplete([&] { freeDone = true; });
  // Takes in the change on frame 6 and one full pass after it. The tween on Child needs 60 frames,
  // so after 27 in all it can't have ended by itself.
  engine->RunFrames(7);
  const int atChange = laterWrites;
  engine->RunFrames(20);
  EXPECT_EQ(laterWrites, atChange);
  EXPECT_FALSE(later.IsActive());
  EXPECT_TRUE(freeDone);  // tied to nothing, it outlives the scene
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace ty
