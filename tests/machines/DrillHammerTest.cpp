// The driller's hammering bit: out and back in time with the rod's animation
// while it runs, drawn in otherwise; striking a stone below, it cracks it
// again and again while the drill runs.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "levels/LevelController.h"
#include "machines/DrillHammer.h"
#include "tests/support/TestEngine.h"
#include "world/StoneDest.h"

namespace ty {
namespace {

constexpr float kCycle = 0.3f;

class DrillHammerTest : public test::EngineTest {
 protected:
  // A fixed head at (0, 3) with the bit on a slider pointing down (0.4 of
  // travel), the rod's animation on the bit, and a stone of a given crack on
  // the ground under the bit's reach.
  void Build(bool withRod = true) {
    OpenScene("Drill", [=](Scene& s) {
      GameObject* head = s.CreateObject("Head");
      head->transform().SetPosition({0, 3, 0});
      head->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
      GameObject* bit = s.CreateObject("Bit");
      bit->transform().SetPosition({0, 2.5f, 0});
      bit->AddComponent<Rigidbody2D>()->mass = 0.3f;
      bit->AddComponent<BoxCollider2D>()->size = {0.2f, 0.6f};
      auto* slider = head->AddComponent<SliderJoint2D>();
      slider->connectedBody = Ref<Rigidbody2D>(bit->GetComponent<Rigidbody2D>());
      slider->angle = -90;
      slider->useMotor = true;
      slider->motor = {0, 200};
      slider->useLimits = true;
      slider->limits = {0, 0.4f};
      auto* hammer = head->AddComponent<DrillHammer>();
      if (withRod) {
        GameObject* rod = s.CreateObject("rod2", bit);
        auto* a = rod->AddComponent<Animator>();
        a->keyframes = {{.time = 0, .scale = Vec3{1, 1, 1}},
                        {.time = kCycle / 2, .scale = Vec3{-1, 1, 1}}};
        a->duration = kCycle;
        a->SetEnabled(false);
        hammer->rod = Ref<GameObject>(rod);
      }
      GameObject* stone = s.CreateObject("Stone");
      stone->transform().SetPosition({0, 1.5f, 0});
      stone->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
      stone->AddComponent<BoxCollider2D>()->size = {1, 1};
      stone->AddComponent<World2Level2StoneDest>();
      s.CreateObject("Cracks", stone)->AddComponent<SpriteRenderer>()->color = {1, 1, 1, 0};
    });
    engine->Frame();
  }
  static DrillHammer* Hammer() { return GameObject::Find("Head")->GetComponent<DrillHammer>(); }
  static float Motor() {
    return GameObject::Find("Head")->GetComponent<SliderJoint2D>()->motor.motorSpeed;
  }
  static Animator* Rod() { return GameObject::Find("rod2")->GetComponent<Animator>(); }
  static float Crack() {
    return GameObject::Find("Cracks")->GetComponent<SpriteRenderer>()->color.a;
  }
};

TEST_F(DrillHammerTest, TheBitStrikesInTheFirstHalfOfTheRodsCycleAndIsHeldInWhileItStops) {
  struct Case {
    bool running;
    float time;
    float motor;
  } cases[] = {
      {true, 0, 4},     {true, 0.1f, 4},   {true, 0.16f, -4}, {true, 0.29f, -4},
      {true, 0.35f, 4}, {false, 0.1f, -2}, {false, 0.2f, -2},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.running ? "running at " : "stopped at ") << c.time);
    Rod()->SetEnabled(c.running);
    Rod()->SetTime(c.time);
    Hammer()->Step();
    EXPECT_FLOAT_EQ(Motor(), c.motor);
    EXPECT_EQ(Hammer()->Striking(), c.motor > 0);
  }
}

TEST_F(DrillHammerTest, WithoutARodTheBitStaysIn) {
  Build(false);
  Hammer()->Step();
  EXPECT_FLOAT_EQ(Motor(), -2);
}

TEST_F(DrillHammerTest, ARunningDrillCracksTheStoneUnderItStrikeAfterStrike) {
  struct Case {
    bool drill;
    float atLeast, atMost;
  } cases[] = {{true, 0.6f, 10}, {false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drill ? "drilling" : "idle");
    Build();
    World2Level2::StoneAl = c.drill;
    Rod()->SetEnabled(c.drill);
    engine->RunFrames(60);  // a second: three strikes and more
    EXPECT_GE(Crack(), c.atLeast);
    EXPECT_LE(Crack(), c.atMost);
  }
}

}  // namespace
}  // namespace ty
