/*
 * Checks how a particle system emits, ages, moves, validates its settings and draws. Most tests
 * build a one-emitter scene through the fixture's System helper, step the engine by 1/60 s frames,
 * and compare live counts or positions with values worked out by hand. Some change settings
 * between frames, because the system picks up such edits in its next frame. The pointer System
 * returns belongs to the scene it opened, so loops fetch a new one for each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/ParticleSystem.h"
#include "tests/engine/RenderTestSupport.h"

namespace ty {
namespace {

class ParticleTest : public test::RenderFixture {
 protected:
  // One system on an object, set up by fn before the scene wakes.
  ParticleSystem* System(const std::function<void(ParticleSystem&)>& fn) {
    ParticleSystem* ps = nullptr;
    // The counter gives each scene of a test a name of its own, since many tests open one scene
    // after another.
    OpenScene("Particles" + std::to_string(++scenes_), [&](Scene& s) {
      AddCamera(s);
      ps = s.CreateObject("Emitter")->AddComponent<ParticleSystem>();
      // Particles stay where they were born unless a test sets a speed in fn, which runs after
      // this line.
      ps->startSpeed = 0;
      fn(*ps);
    });
    return ps;
  }
  int scenes_ = 0;
};

TEST_F(ParticleTest, EmissionFollowsRateBurstsAndLifetime) {
  // Lifetime times rate gives the steady count: 10 a second living 1 s settles at 10, and 60 a
  // second living 0.5 s at 30. Ranges one to either side allow for a birth or death falling on a
  // frame's edge.
  struct Case {
    const char* what;
    float rate, lifetime, duration;
    // Decides whether bursts come again. In 150 frames, 2.5 s, a looping one-second cycle starts
    // at 0, 1 and 2 s, so a burst of 5 gives 15 particles; without looping it stays at 5.
    bool looping;
    // Each burst is a time within the cycle and a count. The one at 0.5 s is checked at 24 frames,
    // 0.4 s, and again at 36 frames, 0.6 s.
    std::vector<ParticleBurst> bursts;
    int frames;  // of 1/60 s
    int lo, hi;  // expected live particles
  } cases[] = {
      {"rate fills up to rate x lifetime", 10, 1, 5, true, {}, 120, 9, 11},
      {"faster rate, shorter life", 60, 0.5f, 5, true, {}, 120, 29, 31},
      {"rate over the first second", 30, 10, 5, true, {}, 60, 29, 31},
      {"burst at start", 0, 10, 5, true, {{0, 30}}, 1, 30, 30},
      {"burst not reached yet", 0, 10, 1, false, {{0.5f, 7}}, 24, 0, 0},
      {"burst reached", 0, 10, 1, false, {{0.5f, 7}}, 36, 7, 7},
      {"bursts repeat each cycle", 0, 10, 1, true, {{0, 5}}, 150, 15, 15},
      {"no repeat without looping", 0, 10, 1, false, {{0, 5}}, 150, 5, 5},
      {"emission ends with the duration", 20, 10, 1, false, {}, 180, 19, 21},
      {"burst particles die with their lifetime", 0, 1, 5, false, {{0, 12}}, 66, 0, 0},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = System([&](ParticleSystem& p) {
      p.rateOverTime = c.rate;
      p.startLifetime = c.lifetime;
      p.duration = c.duration;
      p.looping = c.looping;
      p.bursts = c.bursts;
    });
    engine->RunFrames(c.frames);
    EXPECT_GE(ps->particleCount(), c.lo) << c.what;
    EXPECT_LE(ps->particleCount(), c.hi) << c.what;
  }
}

TEST_F(ParticleTest, MaxParticlesAndEmissionSwitchLimitBirths) {
  ParticleSystem* ps = System([](ParticleSystem& p) {
    p.rateOverTime = 1000;
    p.maxParticles = 25;
  });
  // Half a second at this rate would give 500 births, so the count of 25 comes from the limit.
  engine->RunFrames(30);
  EXPECT_EQ(ps->particleCount(), 25);
  ps->Clear();
  ps->emissionEnabled = false;
  // The burst time falls within the next 60 frames, so an empty system afterwards shows that the
  // switch holds back bursts as well as the rate.
  ps->bursts = {{0.6f, 10}};
  engine->RunFrames(60);
  EXPECT_EQ(ps->particleCount(), 0);
  // Switching emission off is not stopping: the system goes on playing and simply gives birth to
  // nothing.
  EXPECT_TRUE(ps->isPlaying());
  ps->Emit(3);  // by hand still works
  EXPECT_EQ(ps->particleCount(), 3);
}

// Settings are checked again only once one changed; a change is checked and
// takes effect whether the system is emitting or sits stopped and empty.
TEST_F(ParticleTest, SettingsChangedMidRunAreCheckedAndTakeEffect) {
  for (bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "playing");
    ParticleSystem* ps = System([](ParticleSystem& p) {
      p.rateOverTime = 0;
      p.startLifetime = 5;
    });
    engine->RunFrames(10);
    if (stopped) ps->Stop();
    EXPECT_EQ(ps->particleCount(), 0);
    {
      // Captured in a block of its own, so the message must come from this one bad edit.
      test::LogCapture log;
      ps->rateOverTime = 1e30f;
      engine->RunFrames(1);
      // The value itself is put back, not just ignored, so reading the field after the frame gives
      // the last accepted setting.
      EXPECT_EQ(ps->rateOverTime, 0);  // refused, back to the last good value
      EXPECT_TRUE(log.Contains("rateOverTime"));
    }
    ps->rateOverTime = 50;
    // The next half second would bring 25 births at the new rate, so ending at exactly 7 shows
    // that both changes were taken up.
    ps->maxParticles = 7;
    if (stopped) {
      // New settings do not restart a stopped system; it stays empty until Play is called.
      engine->RunFrames(5);
      EXPECT_EQ(ps->particleCount(), 0);
      ps->Play();
    }
    engine->RunFrames(30);
    EXPECT_EQ(ps->rateOverTime, 50);
    EXPECT_EQ(ps->particleCount(), 7);
  }
}

// Bursts edited in place, grown or emptied: each bad count is refused at the
// next frame and the bursts go back to the last good ones, whatever their number.
TEST_F(ParticleTest, BurstEditsAreCheckedAtTheNextFrame) {
  constexpr int kBad = 1000000000;
  struct Case {
    const char* what;
    std::vector<ParticleBurst> start;
    // The good edit may be null, in which case the bad one is made straight on the starting
    // bursts.
    std::function<void(std::vector<ParticleBurst>&)> good, bad;
    // What the list must go back to: the good edit if there was one, else the start. With a count
    // of 5 edited to 7 and then to a bad value, the result is 7 and not 5.
    std::vector<ParticleBurst> kept;  // after the bad edit
  } cases[] = {
      {"only count", {{0, 5}}, nullptr, [](auto& b) { b[0].count = kBad; }, {{0, 5}}},
      {"good count, then bad", {{0, 5}}, [](auto& b) { b[0].count = 7; },
       [](auto& b) { b[0].count = kBad; }, {{0, 7}}},
      {"good time, then bad count", {{0, 5}}, [](auto& b) { b[0].time = 0.5f; },
       [](auto& b) { b[0].count = kBad; }, {{0.5f, 5}}},
      {"second of two", {{0, 5}, {0.5f, 6}}, nullptr, [](auto& b) { b[1].count = kBad; },
       {{0, 5}, {0.5f, 6}}},
      {"one added", {{0, 5}}, nullptr, [](auto& b) { b.push_back({0.5f, kBad}); }, {{0, 5}}},
      {"first of none", {}, nullptr, [](auto& b) { b.push_back({0, kBad}); }, {}},
      {"emptied, then one", {{0, 5}}, [](auto& b) { b.clear(); },
       [](auto& b) { b.push_back({0, kBad}); }, {}},
      {"two down to one", {{0, 5}, {0.5f, 6}}, [](auto& b) { b.pop_back(); },
       [](auto& b) { b[0].count = kBad; }, {{0, 5}}},
  };
  for (bool stopped : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stopped ? ", stopped" : ", playing"));
      ParticleSystem* ps = System([&](ParticleSystem& p) {
        p.rateOverTime = 0;
        p.bursts = c.start;
      });
      // Gives the starting bursts time to be checked and accepted before any edit.
      engine->RunFrames(2);
      if (stopped) ps->Stop(true, true);
      if (c.good) {
        c.good(ps->bursts);
        // An edit counts as the last good one only after a frame has checked it; without this
        // frame the bad edit would replace it unseen.
        engine->RunFrames(1);
      }
      // Opened after the good edit, so the message looked for can only belong to the bad one.
      test::LogCapture log;
      c.bad(ps->bursts);
      engine->RunFrames(1);
      EXPECT_TRUE(log.Contains("bursts[")) << c.what;
      EXPECT_EQ(ps->bursts, c.kept);
      // 5 and 6 are the largest pair of bursts in the table, so more than 11 particles would mean
      // that a refused count had still been fired.
      EXPECT_LE(ps->particleCount(), 11);
    }
}

TEST_F(ParticleTest, StopEndsEmissionAndIsPlaying) {
  ParticleSystem* ps = System([](ParticleSystem& p) {
    p.rateOverTime = 50;
    p.startLifetime = 0.5f;
  });
  EXPECT_TRUE(ps->isPlaying());
  engine->RunFrames(30);
  // Half a second at 50 a second gives about 25, none of them much past its lifetime yet.
  int alive = ps->particleCount();
  EXPECT_GT(alive, 20);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  engine->RunFrames(1);
  EXPECT_GT(ps->particleCount(), 0);  // those in flight live on
  // With no new births after Stop, the number can only stay or fall.
  EXPECT_LE(ps->particleCount(), alive);
  // Together with the frame above this makes 32 frames, about 0.53 s, just over the 0.5 s that the
  // youngest particle had left.
  engine->RunFrames(31);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  engine->RunFrames(10);
  EXPECT_GT(ps->particleCount(), 0);
  // The second argument also removes the particles in flight, where the plain Stop above let them
  // live on.
  ps->Stop(true, true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, NonLoopingSystemStopsPlayingWhenTheLastParticleDies) {
  ParticleSystem* ps = System([](ParticleSystem& p) {
    p.looping = false;
    p.duration = 0.5f;
    p.rateOverTime = 20;
    p.startLifetime = 0.5f;
  });
  // Emission ends at 0.5 s and the last particles live until about 1 s, so 0.75 s lies between the
  // two. The 20 frames below bring the time to about 1.08 s.
  engine->RunFrames(45);  // 0.75 s: emission over, particles still alive
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_GT(ps->particleCount(), 0);
  engine->RunFrames(20);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, PlayAndStopReachChildSystems) {
  ParticleSystem* parent = nullptr;
  ParticleSystem* child = nullptr;
  ParticleSystem* grandchild = nullptr;
  OpenScene("ParticleTree", [&](Scene& s) {
    GameObject* root = s.CreateObject("Hose");
    GameObject* a = s.CreateObject("Spray", root);
    GameObject* b = s.CreateObject("Mist", a);
    // The three form a chain, each the child of the one before, so reaching the last shows that
    // the call goes down more than one level.
    for (GameObject* g : {root, a, b}) g->AddComponent<ParticleSystem>()->playOnAwake = false;
    parent = root->GetComponent<ParticleSystem>();
    child = a->GetComponent<ParticleSystem>();
    grandchild = b->GetComponent<ParticleSystem>();
  });
  EXPECT_FALSE(parent->isPlaying());
  // With false the call stays on this system and leaves its children alone.
  child->Play(false);
  EXPECT_TRUE(child->isPlaying());
  EXPECT_FALSE(grandchild->isPlaying());
  parent->Play();
  EXPECT_TRUE(parent->isPlaying() && child->isPlaying() && grandchild->isPlaying());
  child->Stop();
  // Stop travels down the chain but not up to the parent.
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_FALSE(child->isPlaying() || grandchild->isPlaying());
  parent->Stop();
  EXPECT_FALSE(parent->isPlaying());
  // Play by name, as a scene button would.
  EXPECT_TRUE(parent->CallMethod("Play"));
  EXPECT_TRUE(grandchild->isPlaying());
}

TEST_F(ParticleTest, DeactivationClearsAndReactivationPlaysAgain) {
  ParticleSystem* ps = System([](ParticleSystem& p) { p.rateOverTime = 60; });
  engine->RunFrames(20);
  EXPECT_GT(ps->particleCount(), 0);
  ps->gameObject()->SetActive(false);
  // Checked without running a frame: deactivation empties the system at once.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->gameObject()->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleTest, ParticlesFlyOutAlongUpAndFallWithGravity) {
  struct Case {
    float rotation, speed, gravity;
    // Distance is speed times time less half of 9.81 times the gravity factor. Speed 4 with factor
    // 0.5 gives 4 - 2.4525, about 1.55.
    Vec2 want;  // after 1 s
  } cases[] = {
      {0, 2, 0, {0, 2}},
      {-90, 3, 0, {3, 0}},  // turned clockwise: up points right
      {0, 0, 1, {0, -4.905f}},
      {0, 4, 0.5f, {0, 4 - 2.4525f}},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = System([&](ParticleSystem& p) {
      p.transform().SetLocalRotation(c.rotation);
      p.rateOverTime = 0;
      p.shape.angle = 0;
      p.shape.radius = 0;
      p.startSpeed = c.speed;
      p.gravityModifier = c.gravity;
      p.playOnAwake = false;
    });
    ps->Emit(1);
    engine->RunFrames(60);
    ASSERT_EQ(ps->particleCount(), 1);
    Vec2 at = ps->ParticlePositions()[0];
    // Leaves room for motion added up frame by frame, which can differ from the exact fall by
    // about 9.81 / 120, or 0.08.
    EXPECT_NEAR(at.x, c.want.x, 0.1f) << c.rotation << " " << c.speed << " " << c.gravity;
    EXPECT_NEAR(at.y, c.want.y, 0.1f) << c.rotation << " " << c.speed << " " << c.gravity;
  }
}

TEST_F(ParticleTest, LocalSpaceParticlesMoveWithTheEmitter) {
  for (auto space : {ParticleSimulationSpace::World, ParticleSimulationSpace::Local}) {
    ParticleSystem* ps = System([&](ParticleSystem& p) {
      p.simulationSpace = space;
      p.rateOverTime = 0;
      p.shape.radius = 0;
      p.playOnAwake = false;
    });
    // Born before the emitter moves, so the particle starts at the origin in both spaces and the
    // move alone tells them apart.
    ps->Emit(1);
    ps->transform().SetLocalPosition({3, 0});
    engine->RunFrames(1);
    float x = ps->ParticlePositions()[0].x;
    // In world space the particle stays at 0; in local space it is carried along to 3.
    EXPECT_NEAR(x, space == ParticleSimulationSpace::Local ? 3 : 0, 1e-4f);
  }
}

// Particles of random lifetimes die out of turn; the rest keep the order
// they were born in (the oldest, furthest up, first) and all are counted.
TEST_F(ParticleTest, ParticlesKeepTheirBirthOrderAsOthersDieOutOfTurn) {
  ParticleSystem* ps = System([](ParticleSystem& p) {
    p.rateOverTime = 40;
    // One speed for all and a single point of birth make height equal to age, so comparing heights
    // compares the order of birth.
    p.startSpeed = 1;
    p.startLifetime = 1.5f;
    p.startLifetimeVariation = 0.9f;
    p.shape.angle = 0;
    p.shape.radius = 0;
  });
  int most = 0;
  for (int frame = 0; frame < 600; ++frame) {  // long enough to close up several times
    engine->Frame();
    const std::vector<Vec2> at = ps->ParticlePositions();
    // Counted in each frame, so a dead particle left among the positions or a living one dropped
    // from them shows up at once.
    ASSERT_EQ(static_cast<int>(at.size()), ps->particleCount()) << "frame " << frame;
    for (size_t i = 1; i < at.size(); ++i)
      ASSERT_GT(at[i - 1].y, at[i].y) << "frame " << frame << " particle " << i;
    most = std::max(most, ps->particleCount());
  }
  // Up to 60 can live at once; with lifetimes cut at random far fewer do.
  EXPECT_GT(most, 10);
  EXPECT_LT(most, 50);
}

// A frame in which nothing falls due still notices each setting that makes
// something due in it.
TEST_F(ParticleTest, QuietFramesNoticeWhatMakesEmissionDue) {
  // Each change is made between two frames and judged after just one more, so a system that
  // skipped its work too eagerly would miss it.
  struct Case {
    const char* what;
    std::function<void(ParticleSystem&)> change;
    int born;      // in the next frame
    bool wrapped;  // the cycle started again
    bool emitting;
  };
  const Case cases[] = {
      {"nothing", [](ParticleSystem&) {}, 0, false, true},
      {"rate raised", [](ParticleSystem& p) { p.rateOverTime = 600; }, 10, false, true},
      {"burst added in this frame",
       [](ParticleSystem& p) {
         // The next frame covers about 0.0167 s, so a burst 0.001 s ahead falls due inside it.
         p.bursts = {{p.time() + 0.001f, 4}};
       },
       4, false, true},
      {"emission off", [](ParticleSystem& p) { p.emissionEnabled = false, p.rateOverTime = 600; },
       0, false, true},
      {"cycle ends in this frame, looping",
       [](ParticleSystem& p) { p.duration = p.time() + 0.001f; }, 0, true, true},
      {"cycle ends in this frame, once",
       [](ParticleSystem& p) { p.duration = p.time() + 0.001f, p.looping = false; }, 0, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem* ps = System([](ParticleSystem& p) {
      // One birth every two seconds: the first 30 frames, half a second, pass without any. Raised
      // to 600 a second, a single frame owes 10.
      p.rateOverTime = 0.5f;  // nothing due for the first two seconds
      p.startLifetime = 10;
      p.duration = 5;
    });
    engine->RunFrames(30);
    ASSERT_EQ(ps->particleCount(), 0);
    const float before = ps->time();
    c.change(*ps);
    engine->Frame();
    EXPECT_EQ(ps->particleCount(), c.born);
    // Time that reads lower than before the frame means the cycle began again; a system that runs
    // once must not do so.
    EXPECT_EQ(ps->time() < before, c.wrapped) << ps->time();
    EXPECT_EQ(ps->isEmitting(), c.emitting);
  }
}

TEST_F(ParticleTest, DrawsSoftDotsInTheStartColour) {
  ParticleSystem* ps = System([](ParticleSystem& p) {
    p.rateOverTime = 0;
    // A size of 2 is a dot of radius 1, so 0.95 lies just inside the faded rim and 1.5 clearly
    // outside.
    p.startSize = 2;
    p.shape.radius = 0;
    p.startColor = {1, 0.5f, 0, 1};
    p.playOnAwake = false;
  });
  ps->Emit(1);
  Draw();
  Color centre = At({0, 0});
  EXPECT_TRUE(test::Near(centre, {1, 0.5f, 0})) << test::Describe(centre);
  EXPECT_TRUE(test::Near(At({0.95f, 0}), {0, 0, 0}, 0.15f));  // soft rim
  EXPECT_TRUE(test::Near(At({0, 1.5f}), {0, 0, 0}));
  // Changing the start colour at run time colours the next particles only.
  ps->startColor = {0, 0, 1, 1};
  // The orange particle keeps the colour it was born with, so it has to go before the blue one is
  // drawn in its place.
  ps->Clear();
  ps->Emit(1);
  ps->sprite = "fixture/white";
  Draw();
  // This point is about 1.27 from the centre, outside the round dot of radius 1 but inside the
  // square.
  EXPECT_TRUE(test::Near(At({0.9f, 0.9f}), {0, 0, 1}));  // a square picture fills its corners
}

}  // namespace
}  // namespace ty
