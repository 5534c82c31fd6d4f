// The crusher's roller on stones: each crush of a moved tyre shrinks a stone
// by 0.1 a side until both sides are 0.4 or less, when the next crush breaks
// it; a tyre standing still crushes once; only "TyreFront" crushes, and only
// stones tagged "CrushStones". Then the crusher truck itself, driven over a
// row of stones, leaves none behind.
#include "world/StoneCrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "machines/WheelDrive.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

class StoneCrushTest : public test::EngineTest {
 protected:
  // A tyre of that name (with its grinding sound) resting against a stone of
  // that tag and scale; no bodies: the test reports the contact itself.
  void Build(const std::string& tyreName, const std::string& tag, Vec3 scale) {
    OpenScene("Crush", [=, this](Scene& s) {
      GameObject* tyre = s.CreateObject(tyreName);
      auto* sound = tyre->AddComponent<AudioSource>();
      sound->SetClip("crush");
      sound->playOnAwake = false;
      crush_ = tyre->AddComponent<World1Level5StoneCrush>();
      GameObject* stone = s.CreateObject("Stone");
      stone->tag = tag;
      stone->transform().SetLocalScale(scale);
    });
    engine->Frame();
  }
  GameObject* Stone() { return GameObject::Find("Stone"); }
  // Contact steps of a rolling tyre: a touch, the shrinking tween and any
  // destroy run out, then the tyre rolls on a little.
  void Roll(int steps) {
    for (int i = 0; i < steps; ++i) {
      Touch();
      Tyre().Translate({0.05f, 0, 0});
    }
  }
  void Touch() {
    crush_->Touch(Stone());
    engine->RunFrames(8);
  }
  Transform& Tyre() { return crush_->transform(); }

  World1Level5StoneCrush* crush_ = nullptr;
};

TEST_F(StoneCrushTest, EachCrushShrinksTheStoneUntilItBreaks) {
  const struct {
    const char* what;
    const char* tyre;
    const char* tag;
    Vec3 scale;
    int steps;
    bool broken;
    Vec3 after;
  } cases[] = {
      {"small stone, first crush", "TyreFront", "CrushStones", {0.3f, 0.3f, 1}, 1, true, {}},
      {"both sides at 0.4", "TyreFront", "CrushStones", {0.4f, 0.4f, 1}, 1, true, {}},
      {"one side above", "TyreFront", "CrushStones", {0.45f, 0.3f, 1}, 1, false, {0.35f, 0.2f, 0}},
      {"then the next crush", "TyreFront", "CrushStones", {0.45f, 0.3f, 1}, 2, true, {}},
      {"tall stone", "TyreFront", "CrushStones", {0.3f, 0.9f, 1}, 1, false, {0.2f, 0.8f, 0}},
      {"big stone, two steps",
       "TyreFront",
       "CrushStones",
       {0.6f, 0.6f, 1},
       2,
       false,
       {0.4f, 0.4f, 0}},
      // The step after a crush that saw the tyre move only marks where it is.
      {"big stone, three steps",
       "TyreFront",
       "CrushStones",
       {0.6f, 0.6f, 1},
       3,
       false,
       {0.4f, 0.4f, 0}},
      {"big stone, four steps", "TyreFront", "CrushStones", {0.6f, 0.6f, 1}, 4, true, {}},
      {"back tyre", "TyreBack", "CrushStones", {0.6f, 0.6f, 1}, 4, false, {0.6f, 0.6f, 1}},
      {"untagged rock", "TyreFront", "Untagged", {0.6f, 0.6f, 1}, 4, false, {0.6f, 0.6f, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.tyre, c.tag, c.scale);
    Roll(c.steps);
    if (c.broken) {
      EXPECT_EQ(Stone(), nullptr);
      continue;
    }
    ASSERT_NE(Stone(), nullptr);
    const Vec3 s = Stone()->transform().localScale();
    EXPECT_NEAR(s.x, c.after.x, 1e-4f);
    EXPECT_NEAR(s.y, c.after.y, 1e-4f);
    EXPECT_NEAR(s.z, c.after.z, 1e-4f);
  }
}

TEST_F(StoneCrushTest, ATyreStandingStillCrushesOnceAndGrinds) {
  test::DebugLines debug;
  test::LogCapture log;
  Build("TyreFront", "CrushStones", {0.6f, 0.6f, 1});
  auto* sound = crush_->GetComponent<AudioSource>();
  EXPECT_FALSE(sound->isPlaying());
  Touch();
  EXPECT_TRUE(sound->isPlaying());
  for (int i = 0; i < 20; ++i) Touch();
  EXPECT_NEAR(Stone()->transform().localScale().x, 0.5f, 1e-4f) << "one crush only";
  EXPECT_EQ(crush_->flag2, 1);
  // Rolling on, it crushes again; the last crush breaks the stone and says so.
  Tyre().Translate({0.05f, 0, 0});
  Roll(2);
  EXPECT_NEAR(Stone()->transform().localScale().x, 0.4f, 1e-4f);
  EXPECT_FALSE(log.Contains("next"));
  Roll(1);
  EXPECT_EQ(Stone(), nullptr);
  EXPECT_TRUE(log.Contains("next"));
}

TEST_F(StoneCrushTest, MovingLessThanAHundredthOfAMillimetreIsStandingStill) {
  Build("TyreFront", "CrushStones", {0.6f, 0.6f, 1});
  Touch();
  Tyre().Translate({0.000005f, 0, 0});
  Touch();
  Tyre().Translate({0.00002f, 0, 0});
  Touch();
  EXPECT_NEAR(Stone()->transform().localScale().x, 0.4f, 1e-4f) << "two crushes";
}

TEST_F(StoneCrushTest, TheCrusherTruckDrivenOverARowOfStonesLeavesNone) {
  EngineConfig cfg;
  cfg.scenesDir = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures/scenes";
  StartEngine(cfg);
  std::string error;
  ASSERT_TRUE(engine->OpenScene("CrusherYard", &error)) << error;
  GameObject* truck = GameObject::Find("CrusherTruck");
  ASSERT_NE(truck, nullptr);
  auto* drive = truck->GetComponent<TrcukCrushControl>();
  ASSERT_NE(drive, nullptr);
  engine->RunFrames(30);
  drive->GasBtn();
  float worstTilt = 0;
  const int stones = GameObject::Find("Sones")->transform().childCount();
  ASSERT_EQ(stones, 3);
  // 20 s at walking pace takes the roller well past the last stone.
  for (int i = 0; i < 20 * 60; ++i) {
    engine->Frame();
    worstTilt = std::max(worstTilt, std::fabs(WheelDrive::SlopeOf(truck->transform().rotation())));
  }
  EXPECT_EQ(GameObject::Find("Sones")->transform().childCount(), 0);
  EXPECT_GT(truck->transform().position().x, 6.0f);
  EXPECT_LT(worstTilt, 30.0f) << "the truck must stay on its wheels";
}

}  // namespace
}  // namespace ty
