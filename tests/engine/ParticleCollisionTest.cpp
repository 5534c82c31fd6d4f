/*
 * Fires particles at a box collider and checks who is told about the hits, how often, and what
 * stops them. Build lays out the scene with a step counter first, then a roof and a row of
 * emitters, each of these carrying a recorder. The recorders stamp each hit with the shared step
 * number, so the tests can group calls by physics step. Settings given to Build are applied last
 * and override its defaults.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

// Set back to zero for each test but not for each scene within one, so use it to tell steps apart
// and not as a scene's age.
int gStep = 0;

// First in the scene, so its FixedUpdate numbers the step before anything else runs.
class StepCounter : public Component {
  TY_COMPONENT(StepCounter, Component)
 public:
  void FixedUpdate() override { ++gStep; }
};
TY_REGISTER(StepCounter) {}

class HitRecorder : public Component {
  TY_COMPONENT(HitRecorder, Component)
 public:
  std::vector<std::pair<int, std::string>> hits;  // step, other object's name
  void OnParticleCollision(GameObject* other) override { hits.emplace_back(gStep, other->name); }
  // How many calls each step saw from one other object.
  std::map<int, int> PerStep(const std::string& other) const {
    std::map<int, int> out;
    for (auto& [step, name] : hits)
      if (name == other) ++out[step];
    return out;
  }
};
TY_REGISTER(HitRecorder) {}

class ParticleCollisionTest : public test::EngineTest {
 protected:
  void SetUp() override {
    gStep = 0;
    EngineTest::SetUp();
  }
  // A roof across the way up, and emitters shooting at it from below.
  void Build(const std::string& name, bool roofIsTrigger, int emitters,
             const std::function<void(ParticleSystem&)>& fn) {
    OpenScene(name, [&](Scene& s) {
      // Created ahead of the roof and emitters; if it ran later, hits could be stamped with the
      // number of the step before.
      s.CreateObject("Steps")->AddComponent<StepCounter>();
      GameObject* roof = s.CreateObject("Roof");
      roof->transform().SetLocalPosition({0, 3});
      auto* box = roof->AddComponent<BoxCollider2D>();
      // Centred at height 3 and half a unit thick, so the underside that particles meet is at
      // 2.75.
      box->size = {8, 0.5f};
      box->isTrigger = roofIsTrigger;
      roof->AddComponent<HitRecorder>();
      for (int i = 0; i < emitters; ++i) {
        GameObject* g = s.CreateObject("Emitter" + std::to_string(i));
        // Puts emitter 0 at x = -1 and emitter 1 at x = 1, both well under a roof that spans -4 to
        // 4.
        g->transform().SetLocalPosition({static_cast<float>(i) * 2 - 1, 0});
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->startSpeed = 10;
        // At speed 10 this lifetime is enough for 20 units of flight, so staying below the roof
        // can only come from the collision.
        ps->startLifetime = 2;
        // Two births for each 0.02 s step, so several particles can hit in one step and still have
        // to be reported as one call.
        ps->rateOverTime = 100;
        ps->shape.angle = 10;
        ps->collision.enabled = true;
        ps->collision.lifetimeLoss = 1;
        ps->collision.sendCollisionMessages = true;
        g->AddComponent<HitRecorder>();
        // Comes after the defaults so that a test can replace any of them.
        fn(*ps);
      }
    });
  }
  HitRecorder* Recorder(const std::string& name) {
    return GameObject::Find(name)->GetComponent<HitRecorder>();
  }
};

TEST_F(ParticleCollisionTest, HitsReportOncePerStepToBothSides) {
  Build("ParticleRoof", false, 1, [](ParticleSystem&) {});
  auto* ps = GameObject::Find("Emitter0")->GetComponent<ParticleSystem>();
  float highest = 0;
  // 90 frames are 1.5 s, or 75 steps. The first particles need about 0.275 s to reach the roof,
  // which leaves some 60 steps for hits, twice what is asked below.
  for (int i = 0; i < 90; ++i) {
    engine->Frame();
    for (Vec2 p : ps->ParticlePositions()) highest = std::max(highest, p.y);
  }
  EXPECT_LT(highest, 3.0f);  // nothing gets through the roof
  HitRecorder* roof = Recorder("Roof");
  HitRecorder* emitter = Recorder("Emitter0");
  auto roofSteps = roof->PerStep("Emitter0");
  auto emitterSteps = emitter->PerStep("Roof");
  EXPECT_GT(roofSteps.size(), 30u);  // a steady stream hits nearly every step
  for (auto& [step, calls] : roofSteps) EXPECT_EQ(calls, 1) << "step " << step;
  // Both sides must hear of the hits in exactly the same steps, not merely equally often.
  EXPECT_EQ(roofSteps, emitterSteps);
  EXPECT_EQ(roof->hits.size(), roofSteps.size());  // no call names anything else
}

TEST_F(ParticleCollisionTest, EachSystemReportsOnItsOwn) {
  Build("ParticleTwoHoses", false, 2, [](ParticleSystem&) {});
  engine->RunFrames(60);
  HitRecorder* roof = Recorder("Roof");
  // Both emitters can hit in the same step, and the roof must then get one call from each. Merging
  // calls by receiver alone would lose one of them.
  auto a = roof->PerStep("Emitter0"), b = roof->PerStep("Emitter1");
  EXPECT_GT(a.size(), 20u);
  EXPECT_GT(b.size(), 20u);
  for (auto* steps : {&a, &b})
    for (auto& [step, calls] : *steps) EXPECT_EQ(calls, 1);
}

TEST_F(ParticleCollisionTest, TriggersAndMessagesFollowTheSettings) {
  struct Case {
    const char* what;
    bool roofIsTrigger, collidesWithTriggers, sendMessages;
    // A bit for each layer: -1 has every bit set, 1 << 3 keeps layer 3 alone, and its complement
    // leaves out just that layer.
    int collidesWith;  // the roof is on layer 3
    bool wantBlocked, wantMessages;
  } cases[] = {
      {"solid roof", false, false, true, -1, true, true},
      {"trigger is passed through", true, false, true, -1, false, false},
      {"trigger hit when asked", true, true, true, -1, true, true},
      {"silent hits", false, false, false, -1, true, false},
      {"roof's layer masked out", false, false, true, ~(1 << 3), false, false},
      {"roof's layer alone", false, false, true, 1 << 3, true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    Build("ParticleCase" + std::to_string(n++), c.roofIsTrigger, 1, [&](ParticleSystem& ps) {
      ps.collision.collidesWithTriggers = c.collidesWithTriggers;
      ps.collision.sendCollisionMessages = c.sendMessages;
      ps.collision.collidesWith = c.collidesWith;
    });
    // Set once the scene is open but before its first frame, so the first physics step already
    // sees the roof on this layer.
    GameObject::Find("Roof")->layer = 3;
    auto* ps = GameObject::Find("Emitter0")->GetComponent<ParticleSystem>();
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
      engine->Frame();
      for (Vec2 p : ps->ParticlePositions()) highest = std::max(highest, p.y);
    }
    // Particles that are not stopped climb to nearly 10 units in this second, so a limit of 3
    // separates the two outcomes clearly.
    EXPECT_EQ(highest < 3.0f, c.wantBlocked) << c.what << " highest " << highest;
    // Kept apart from blocking because a hit may stop a particle without telling anyone, as in the
    // silent case.
    EXPECT_EQ(!Recorder("Roof")->hits.empty(), c.wantMessages) << c.what;
    EXPECT_EQ(!Recorder("Emitter0")->hits.empty(), c.wantMessages) << c.what;
  }
}

TEST_F(ParticleCollisionTest, BouncingParticleComesBackDown) {
  Build("ParticleBounce", false, 1, [](ParticleSystem& ps) {
    // With no rate and no automatic start, the single particle from Emit below is the one being
    // followed.
    ps.rateOverTime = 0;
    ps.shape.angle = 0;
    ps.shape.radius = 0;
    ps.collision.lifetimeLoss = 0;
    ps.collision.bounce = 1;
    ps.playOnAwake = false;
  });
  auto* ps = GameObject::Find("Emitter0")->GetComponent<ParticleSystem>();
  engine->RunFrames(2);  // the roof's body is built in the first step
  ps->Emit(1);
  engine->RunFrames(30);  // 0.5 s: up to the roof's underside at 2.75 after 0.275 s, then down
  ASSERT_EQ(ps->particleCount(), 1);
  float y = ps->ParticlePositions()[0].y;
  // After the hit 0.225 s remain, so the particle drops 2.25 units to about 0.5. One that passed
  // through would be near 5 and one that stuck near 2.75, both far outside the tolerance.
  EXPECT_NEAR(y, 2.75f - 10 * (0.5f - 0.275f), 0.4f);
  EXPECT_FALSE(Recorder("Roof")->hits.empty());
}

}  // namespace
}  // namespace ty
