// The first level of world 2 as shipped in scenes/: both machines' panels are
// big and clear from 4:3 to 20:9, the swap sign shows one panel at a time and
// takes the camera along, the loader's stick raises its boom, and the
// slippery ramp below the truck's shelf stops the loader by the spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "machines/WheelDrive.h"
#include "tests/levels1/LevelSceneTest.h"
#include "world/CameraSmoothFollow.h"

namespace ty {
namespace {

class World2Level1SceneTest : public test::LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    Open();
  }

  void Open(int width = 0, int height = 0) {
    OpenLevel("World2Level1", width, height);
    loader = GameObject::Find("Loader");
    arm = GameObject::Find("Arm");
    bucket = GameObject::Find("Bucket");
    ASSERT_TRUE(loader && arm && bucket);
    drive = loader->GetComponent<World2Level1LoaderControl>();
    ASSERT_NE(drive, nullptr);
  }

  void Run(float s) { engine->RunFrames(static_cast<int>(s * 60)); }

  float BoomAngle() const { return arm->transform().rotation() - loader->transform().rotation(); }

  GameObject* loader = nullptr;
  GameObject* arm = nullptr;
  GameObject* bucket = nullptr;
  World2Level1LoaderControl* drive = nullptr;
};

TEST_F(World2Level1SceneTest, BothPanelsAreBigAndApartFrom4By3To20By9) {
  // The truck's panel is the first level's, laid out edge to edge.
  ExpectBothPanelsFit(
      "World2Level1",
      {{"SwapBtn", 180}, {"Joystick", 330}, {"GasBtn", 280}, {"BreakBtn", 280}, {"RevBtn", 270}}, 5,
      {{"SwapBtn", 180},
       {"GasBtn", 120},
       {"BreakBtn", 120},
       {"RevBtn", 120},
       {"DumperUp", 120},
       {"DumperDown", 120},
       {"DumperStop", 120}},
      0);
}

TEST_F(World2Level1SceneTest, SwapSignShowsOnePanelAtATimeAndTheCameraFollows) {
  ExpectSwapCycle("World2Level1", {"LoaderBtns", "TruckBtns"}, {"Loader", "TruckDumper"});
}

TEST_F(World2Level1SceneTest, StickUpRaisesTheBoomAndDownLowersIt) {
  const float start = BoomAngle();
  Stick(0, 1);
  Run(3);
  const float raised = BoomAngle();
  EXPECT_GT(raised, start + 50) << "stick up must raise the boom";
  Stick(0, -1);
  Run(3);
  EXPECT_LT(BoomAngle(), start + 5);
  LetGo();
}

TEST_F(World2Level1SceneTest, SlipperyRampStopsTheLoaderByTheSpotWithTheBoomUp) {
  // Seconds of stick up before driving and at the ramp, raising the bucket
  // over the truck's rim.
  struct Case {
    float before, after;
  } const cases[] = {{1, 0}, {1, 2.5f}, {1.5f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.after));
    Open();
    Run(1);  // the loader settles on its springs
    Stick(0, 1);
    Run(c.before);
    LetGo();
    drive->GasBtn();
    const Vec3 spot = GameObject::Find("Spot")->transform().position();
    auto fromSpot = [&] {
      const Vec3 at = loader->transform().position();
      return Vec2::Distance({at.x, at.y}, {spot.x, spot.y});
    };
    for (float s = 0; s < 40 && fromSpot() > 0.2f; s += 0.5f) Run(0.5f);
    Stick(0, 1);
    Run(c.after);
    LetGo();
    EXPECT_LT(fromSpot(), 0.2f);
    Run(6);
    EXPECT_LT(fromSpot(), 0.2f);
    GameObject* box = GameObject::Find("PauseBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetComponent<Image>()->sprite, "popup/complete");
  }
}

}  // namespace
}  // namespace ty
