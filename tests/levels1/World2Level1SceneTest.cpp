// The first level of world 2 as shipped in scenes/: both machines' panels are
// big and clear from 4:3 to 20:9, the swap sign shows one panel at a time and
// takes the camera along, the loader's stick raises its boom, the truck bars
// the road until it is driven away with its load, and a stop that only the
// loader meets holds it by the spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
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
  ExpectBothPanelsFit(
      "World2Level1", {"SwapBtn", "Joystick", "GasBtn", "BreakBtn", "RevBtn"},
      {"SwapBtn", "GasBtn", "BreakBtn", "RevBtn", "DumperUp", "DumperDown", "DumperStop"});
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
  // Held against the top stop, and then the bucket tipped right over there,
  // the boom stays put.
  float wobble = 0;
  for (float dx : {0.0f, 1.0f}) {
    Stick(dx, dx > 0 ? 0 : 1);
    for (int i = 0; i < 4 * 60; ++i) {
      engine->Frame();
      wobble = std::max(wobble, std::fabs(BoomAngle() - raised));
    }
  }
  EXPECT_LT(wobble, 1.0f) << "jitter at the limit";
  Stick(-1, 0);  // the bucket back, clear of the ground
  Run(4);
  Stick(0, -1);
  Run(3);
  EXPECT_LT(BoomAngle(), start + 5);
  LetGo();
}

// The truck stands across the road: whatever the boom does, the loader waits
// at its tail short of the flag, and the truck does not budge. Driven away,
// the truck passes the loader's stop; the loader follows to the flag and the
// level is done.
TEST_F(World2Level1SceneTest, TruckBarsTheRoadUntilDrivenAwayThenTheStopHoldsOnlyTheLoader) {
  // Seconds of stick up before driving (halfway, all the way), or after
  // pushing into the rocks for a while with the bucket down.
  struct Case {
    float before, after;
  } const cases[] = {{0.8f, 0}, {2.5f, 0}, {0, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.after));
    Open();
    Run(1);  // the machines settle on their springs
    GameObject* truck = GameObject::Find("TruckDumper");
    ASSERT_NE(truck, nullptr);
    const float truckAt = truck->transform().position().x;
    Stick(0, 1);
    Run(c.before);
    LetGo();
    drive->GasBtn();
    Run(8);
    Stick(0, 1);
    Run(c.after);
    LetGo();
    Run(12);
    EXPECT_GT(loader->transform().position().x, truckAt - 3.2f) << "short of the truck";
    EXPECT_LT(loader->transform().position().x, truckAt - 2.5f) << "the loader got past";
    EXPECT_NEAR(truck->transform().position().x, truckAt, 0.3f) << "the loader shoved the truck";
    EXPECT_EQ(GameObject::Find("Radial")->GetComponent<Image>()->fillAmount(), 0);
    EXPECT_LT(std::fabs(WheelDrive::SlopeOf(loader->transform().rotation())), 10);

    Tap("SwapBtn");
    Tap("GasBtn");  // the truck's, the loader still in gear
    const float stop = GameObject::Find("LoaderStop")->transform().position().x;
    Run(12);
    EXPECT_GT(truck->transform().position().x - 1.8f, stop) << "the stop held the truck";
    const Vec3 spot = GameObject::Find("Spot")->transform().position();
    const Vec3 at = loader->transform().position();
    EXPECT_LT(Vec2::Distance({at.x, at.y}, {spot.x, spot.y}), 0.2f);
    GameObject* box = GameObject::Find("PauseBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetComponent<Image>()->sprite, "popup/complete");
  }
}

// Rocks in the truck's box ride along as the truck drives off, and nothing the
// rocks do stops either machine: they fall through wheels, chassis and the
// loader's stop.
TEST_F(World2Level1SceneTest, RocksInTheBoxStayWhileTheTruckDrivesAndNeverJamAMachine) {
  Run(1);
  GameObject* dumperBox = GameObject::Find("DumperBox");
  ASSERT_NE(dumperBox, nullptr);
  auto inBox = [&](GameObject* rock) {
    const Vec3 p = dumperBox->transform().InverseTransformPoint(rock->transform().position());
    return std::fabs(p.x) < 1.0f && p.y > -0.45f && p.y < 0.6f;
  };
  struct Place {
    const char* rock;
    float x, y;  // in the box, or on the road under the machines and at the stop
    bool boxed;
  } const places[] = {{"Rock1", -0.6f, 0.0f, true},  {"Rock2", 0.0f, 0.0f, true},
                      {"Rock3", 0.6f, 0.0f, true},   {"Rock4", 9.3f, 0.2f, false},
                      {"Rock5", 13.9f, 0.2f, false}, {"Rock6", 14.3f, 0.5f, false}};
  for (const Place& p : places) {
    auto* rb = GameObject::Find(p.rock)->GetComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    const Vec3 to =
        p.boxed ? dumperBox->transform().TransformPoint({p.x, p.y, 0}) : Vec3{p.x, p.y, 0};
    rb->MovePosition({to.x, to.y});
    rb->SetVelocity({0, 0});
  }
  drive->GasBtn();
  Run(10);  // the loader up against the truck's tail, over the rock under it
  Tap("SwapBtn");
  Tap("GasBtn");
  Run(12);
  for (const Place& p : places) {
    if (!p.boxed) continue;
    SCOPED_TRACE(p.rock);
    EXPECT_TRUE(inBox(GameObject::Find(p.rock))) << "a rock fell out";
  }
  EXPECT_GT(GameObject::Find("TruckDumper")->transform().position().x, 17);
  GameObject* box = GameObject::Find("PauseBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetComponent<Image>()->sprite, "popup/complete") << "the loader got to the flag";
}

}  // namespace
}  // namespace ty
