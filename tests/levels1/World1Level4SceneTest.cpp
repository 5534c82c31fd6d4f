// The fire level as shipped in scenes/: the fire truck's panel is big and
// clear from 4:3 to 20:9, a burning fire blocks the road, the nozzle buttons
// aim the jet between its limits, and a jet aimed anywhere in its range puts
// both fires out soon after the truck reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "levels/LevelController.h"
#include "tests/levels1/LevelSceneTest.h"

namespace ty {
namespace {

class World1Level4SceneTest : public test::LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    Open();
  }
  void Open(int width = 0, int height = 0) {
    OpenLevel("World1Level4", width, height);
    truck = GameObject::Find("TruckFire");
    nozzle = GameObject::Find("Nozzle");
    ASSERT_TRUE(truck && nozzle);
  }
  // A finger (id 2) pressing, then later lifting, a panel button.
  void Press(const char* button) {
    Rect r;
    ASSERT_TRUE(engine->ui().ScreenRectOf(GameObject::Find(button), r)) << button;
    engine->input().InjectPointerDown(2, r.Center());
    engine->Frame();
  }
  void Lift() {
    engine->input().InjectPointerUp(2);
    engine->Frame();
  }
  void Tap(const char* button) {
    Press(button);
    Lift();
  }
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) engine->Frame();
  }
  // The nozzle's aim above the truck's floor, in degrees.
  float Aim() const { return nozzle->transform().rotation() - truck->transform().rotation(); }
  float X() const { return truck->transform().position().x; }
  bool Completed() const {
    GameObject* box = GameObject::Find("PauseBox");
    return box && box->activeInHierarchy() &&
           box->GetComponent<Image>()->sprite == "popup/complete";
  }

  GameObject* truck = nullptr;
  GameObject* nozzle = nullptr;
};

TEST_F(World1Level4SceneTest, PanelIsBigTappableAndApartFrom4By3To20By9) {
  const std::vector<const char*> panel = {
      "GasBtn", "BreakBtn", "RevBtn", "WaterOnBtn", "WaterOffBtn", "NozzleUpBtn", "NozzleDownBtn"};
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Open(w, h);
    test::ExpectControlsFit(panel);
  }
}

TEST_F(World1Level4SceneTest, NozzleButtonsAimTheJetWhileHeldWithinItsLimits) {
  struct Case {
    const char* button;
    float limit;
  } const cases[] = {{"NozzleUpBtn", 48}, {"NozzleDownBtn", -10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const float before = Aim();
    Press(c.button);
    Run(0.25f);
    EXPECT_EQ(Aim() > before, c.limit > 0) << "turns the way its arrow shows";
    Run(3);
    EXPECT_NEAR(Aim(), c.limit, 2.5f);
    Lift();
    const float held = Aim();
    Run(1);
    EXPECT_NEAR(Aim(), held, 1.0f) << "stays where it was left";
  }
}

TEST_F(World1Level4SceneTest, BurningFireBlocksTheRoadUntilItIsOut) {
  const float fire1 = GameObject::Find("FireMobile1")->transform().position().x;
  Tap("GasBtn");
  Run(15);
  EXPECT_LT(X(), fire1 - 1.5f) << "drove through the fire";
  EXPECT_GT(X(), fire1 - 3.5f) << "stopped far from it";
  EXPECT_FALSE(World1Level4::Fire1);
  Tap("WaterOnBtn");
  Run(8);
  EXPECT_TRUE(World1Level4::Fire1);
  EXPECT_FALSE(World1Level4::Fire2);
  EXPECT_GT(X(), fire1 + 2) << "drives on once the fire is out";
}

// Gas and water on, the nozzle as it starts or held all the way up or down:
// both fires go out and the level completes well within a minute.
TEST_F(World1Level4SceneTest, JetAimedAnywhereInItsRangePutsBothFiresOut) {
  for (const char* aim : {"", "NozzleUpBtn", "NozzleDownBtn"}) {
    SCOPED_TRACE(*aim ? aim : "as it starts");
    Open();
    if (*aim) {
      Press(aim);
      Run(3);
      Lift();
    }
    Tap("WaterOnBtn");
    Tap("GasBtn");
    int frames = 0;
    while (!Completed() && frames < 60 * 60) {
      engine->Frame();
      ++frames;
    }
    EXPECT_TRUE(World1Level4::Fire1 && World1Level4::Fire2);
    EXPECT_TRUE(Completed());
    EXPECT_LT(frames, 45 * 60) << "took too long";
  }
}

}  // namespace
}  // namespace ty
