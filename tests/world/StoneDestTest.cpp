// Stones broken by a running drill: knocks harden the crack overlay, a knock
// on a fully cracked stone breaks it with dust and a crunch; slow knocks and
// knocks while the drill is off change nothing; real contacts count with
// the speed the bodies meet at.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "levels/LevelController.h"
#include "tests/support/TestEngine.h"
#include "world/StoneDest.h"

namespace ty {
namespace {

class StoneDestTest : public test::EngineTest {
 protected:
  // A stone on a static body at (3, 0.5) under a "Rocks" parent, its crack
  // overlay at an alpha, the dust and the crunch beside it; the ground.
  void Build(float crackAlpha) {
    OpenScene("Stones", [=](Scene& s) {
      GameObject* rocks = s.CreateObject("Rocks");
      rocks->transform().SetPosition({10, 0, 0});
      GameObject* stone = s.CreateObject("Stone", rocks);
      stone->transform().SetLocalPosition({3, 0.5f, 0});
      stone->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
      stone->AddComponent<BoxCollider2D>()->size = {1, 1};
      stone->AddComponent<World2Level2StoneDest>();
      s.CreateObject("Cracks", stone)->AddComponent<SpriteRenderer>()->color = {1, 1, 1,
                                                                                crackAlpha};
      GameObject* puff = s.CreateObject("Puff1", rocks);
      auto* dust = puff->AddComponent<ParticleSystem>();
      dust->playOnAwake = false;
      dust->looping = false;
      auto* crunch = s.CreateObject("StoneBreak")->AddComponent<AudioSource>();
      crunch->playOnAwake = false;
      crunch->SetClip("crush");
    });
    engine->Frame();
  }
  static World2Level2StoneDest* Stone() {
    GameObject* g = GameObject::Find("Stone");
    return g ? g->GetComponent<World2Level2StoneDest>() : nullptr;
  }
  static float Crack() {
    return GameObject::Find("Cracks")->GetComponent<SpriteRenderer>()->color.a;
  }
  static bool Dusty() {
    return GameObject::Find("Puff1")->GetComponent<ParticleSystem>()->isPlaying();
  }
  static bool Crunched() {
    return GameObject::Find("StoneBreak")->GetComponent<AudioSource>()->isPlaying();
  }
};

TEST_F(StoneDestTest, AKnockCracksOnlyWhenHardAndTheDrillRuns) {
  struct Case {
    float alpha, speed;
    bool drill;
    float after;  // overlay alpha; the stone stays
  } cases[] = {
      {0, 2.5f, true, 0.2f}, {0.4f, 3, true, 0.6f}, {0.8f, 2.01f, true, 1.0f}, {0, 2, true, 0},
      {0, 1, true, 0},       {0, 9, false, 0},      {0.95f, 4, true, 1.15f},  // any alpha below 1
                                                                              // still only cracks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alpha << " at " << c.speed << (c.drill ? " on" : " off"));
    Build(c.alpha);
    World2Level2::StoneAl = c.drill;
    Stone()->Knock(c.speed);
    engine->RunFrames(10);
    ASSERT_NE(Stone(), nullptr);
    EXPECT_NEAR(Crack(), c.after, 1e-5f);
    EXPECT_FALSE(Dusty());
    EXPECT_FALSE(Crunched());
  }
}

TEST_F(StoneDestTest, FiveKnocksCrackAFreshStoneFullyAndTheSixthBreaksIt) {
  Build(0);
  World2Level2::StoneAl = true;
  for (int i = 0; i < 5; ++i) Stone()->Knock(3);
  EXPECT_FLOAT_EQ(Crack(), 1.0f);
  engine->RunFrames(12);
  ASSERT_NE(Stone(), nullptr);
  EXPECT_FALSE(Dusty());

  Stone()->Knock(3);
  // The dust goes where the stone lies under the shared parent, flat.
  GameObject* puff = GameObject::Find("Puff1");
  EXPECT_EQ(puff->transform().localPosition(), (Vec3{3, 0.5f, 0}));
  EXPECT_TRUE(Dusty());
  EXPECT_TRUE(Crunched());
  engine->Frame();
  EXPECT_NE(Stone(), nullptr) << "the stone goes a tenth of a second later";
  engine->RunFrames(8);
  EXPECT_EQ(Stone(), nullptr);
}

TEST_F(StoneDestTest, AStoneWithoutItsOverlayOrEffectsIsReportedAndKept) {
  OpenScene("Bare", [](Scene& s) {
    GameObject* stone = s.CreateObject("Stone");
    stone->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    stone->AddComponent<BoxCollider2D>();
    stone->AddComponent<World2Level2StoneDest>();
  });
  engine->Frame();
  World2Level2::StoneAl = true;
  test::LogCapture log;
  Stone()->Knock(5);
  engine->RunFrames(10);
  EXPECT_NE(Stone(), nullptr);
  EXPECT_TRUE(log.Contains("no crack overlay"));
}

TEST_F(StoneDestTest, BodiesMeetingTheStoneCountAtTheSpeedTheyMeetAt) {
  struct Case {
    float speed;
    float after;
  } cases[] = {{4, 0.2f}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Build(0);
    World2Level2::StoneAl = true;
    // A ball flying level at the stone's side, with no gravity to slow it.
    GameObject* ball = scene().CreateObject("Ball");
    ball->transform().SetPosition({12.1f, 0.5f, 0});
    auto* body = ball->AddComponent<Rigidbody2D>();
    body->gravityScale = 0;
    ball->AddComponent<CircleCollider2D>()->radius = 0.2f;
    engine->Frame();
    body->SetVelocity({c.speed, 0});
    engine->RunFrames(40);
    EXPECT_NEAR(Crack(), c.after, 1e-5f);
  }
}

}  // namespace
}  // namespace ty
