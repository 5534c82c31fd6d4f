// The tow level as shipped in scenes/: both panels are big and clear from 4:3
// to 20:9 and the swap sign shows one at a time, taking the camera along; the
// tow truck's arrows lift and lower the hook, the hook catches the car when it
// touches it and tows it to the garage steadily; the tower crane can lift the
// car into the repair hollow too; and a car let go anywhere in the hollow
// rolls to the spot and finishes the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "machines/HookGrip.h"
#include "machines/WheelDrive.h"
#include "tests/levels1/LevelSceneTest.h"

namespace ty {
namespace {

class World2Level3SceneTest : public test::LevelSceneTest {
 protected:
  void Open(int width = 0, int height = 0) {
    OpenLevel("World2Level3", width, height);
    truck = GameObject::Find("TowTruck");
    car = GameObject::Find("Car");
    hook = GameObject::Find("Hook");
    ASSERT_TRUE(truck && car && hook);
    drive = truck->GetComponent<World2Level3TowTruckControl>();
    picker = GameObject::Find("PickerGlapping")->GetComponent<World2Level3HookGlapping>();
    ASSERT_TRUE(drive && picker);
  }

  // Backs up until the hook touches the car, then stops and hooks it.
  void BackUpAndHook() {
    drive->RevBtn();
    for (float s = 0; s < 15 && !picker->Catch; s += 0.05f) Run(0.05f);
    ASSERT_TRUE(picker->Catch) << "the hook never reached the car";
    drive->BreakBtn();
    Tap("HookBtn");
    ASSERT_EQ(picker->Hook, 1);
  }

  void Run(float s) { engine->RunFrames(static_cast<int>(s * 60)); }

  // Finger 2 held on a button of the panel.
  void Hold(const char* name) { engine->input().InjectPointerDown(2, ScreenRect(name).Center()); }
  void Lift() { engine->input().InjectPointerUp(2); }

  Vec2 FromSpot(GameObject* g) const {
    const Vec3 at = g->transform().position(),
               spot = GameObject::Find("Spot")->transform().position();
    return {at.x - spot.x, at.y - spot.y};
  }

  bool Completed() const {
    GameObject* box = GameObject::Find("PauseBox");
    return box && box->GetComponent<Image>()->sprite == "popup/complete";
  }

  GameObject* truck = nullptr;
  GameObject* car = nullptr;
  GameObject* hook = nullptr;
  World2Level3TowTruckControl* drive = nullptr;
  World2Level3HookGlapping* picker = nullptr;
};

TEST_F(World2Level3SceneTest, BothPanelsAreBigAndApartFrom4By3To20By9) {
  ExpectBothPanelsFit("World2Level3",
                      {"SwapBtn", "GasBtn", "BreakBtn", "RevBtn", "ArmUp", "ArmDown", "HookBtn"},
                      {"SwapBtn", "Joystick", "HookBtn"});
}

TEST_F(World2Level3SceneTest, SwapSignShowsOnePanelAtATimeAndTheCameraFollows) {
  ExpectSwapCycle("World2Level3", {"TowTruckBtns", "CraneBtns"}, {"CameraFocus", "Trolley"});
}

TEST_F(World2Level3SceneTest, ArmArrowsLiftAndLowerTheHookWhileHeld) {
  Open();
  Run(1);
  const float low = hook->transform().position().y;
  Hold("ArmUp");
  Run(2.5f);
  Lift();
  const float high = hook->transform().position().y;
  EXPECT_GT(high, low + 0.4f) << "up must lift a hooked nose wheel clear of the road";
  Run(2);
  EXPECT_NEAR(hook->transform().position().y, high, 0.05f) << "let go, the arm holds";
  Hold("ArmDown");
  Run(2.5f);
  Lift();
  EXPECT_NEAR(hook->transform().position().y, low, 0.1f);
}

TEST_F(World2Level3SceneTest, TowedCarFollowsSteadilyOverTheBumpAndTheHollow) {
  // Seconds of arm up once hooked: a little lift or all the way to the stop.
  for (float lift : {0.6f, 3.0f}) {
    SCOPED_TRACE(lift);
    Open();
    BackUpAndHook();
    Hold("ArmUp");
    Run(lift);
    Lift();
    drive->GasBtn();
    float lowest = 10, steepest = 0, fastestTurn = 0, truckTilt = 0, gap = 0;
    for (int frame = 0; frame < 60 * 30 && car->transform().position().x < 17; ++frame) {
      engine->Frame();
      lowest = std::min(lowest, car->transform().position().y);
      steepest = std::max(steepest, std::fabs(WheelDrive::SlopeOf(car->transform().rotation())));
      truckTilt =
          std::max(truckTilt, std::fabs(WheelDrive::SlopeOf(truck->transform().rotation())));
      fastestTurn =
          std::max(fastestTurn, std::fabs(car->GetComponent<Rigidbody2D>()->angularVelocity()));
      gap = std::max(gap, truck->transform().position().x - car->transform().position().x);
    }
    EXPECT_GE(car->transform().position().x, 17) << "the truck did not bring the car to the garage";
    EXPECT_EQ(picker->Hook, 1);
    EXPECT_GT(lowest, 0.1f) << "the car sank into the ground";
    EXPECT_LT(steepest, 35) << "the car tipped over";
    EXPECT_LT(truckTilt, 20);
    EXPECT_LT(fastestTurn, 150) << "the car shook on the hook";
    EXPECT_LT(gap, 4.5f) << "the car slipped off the hook";
  }
}

TEST_F(World2Level3SceneTest, CraneLiftsTheCarOffTheRoadIntoTheHollow) {
  Open();
  const float spotX = GameObject::Find("Spot")->transform().position().x;
  car->transform().SetPosition({spotX - 2.8f, 0.62f, 0});
  Run(1);
  Tap("SwapBtn");
  GameObject* trolley = GameObject::Find("Trolley");
  auto* tower =
      GameObject::Find("TowerPickerGlapping")->GetComponent<World2Level3TowerHookGlapping>();
  ASSERT_TRUE(trolley && tower);
  // Runs with the stick held until done() or the seconds are up.
  auto holdStick = [&](float dx, float dy, float seconds, auto done) {
    Stick(dx, dy);
    for (float s = 0; s < seconds && !done(); s += 0.05f) Run(0.05f);
    LetGo();
  };
  holdStick(-1, 0, 10,
            [&] { return trolley->transform().position().x <= car->transform().position().x; });
  holdStick(0, -1, 10, [&] { return tower->Catch; });
  ASSERT_TRUE(tower->Catch) << "the tower hook never reached the car";
  Tap("HookBtn");
  ASSERT_EQ(tower->Hook, 1);
  holdStick(0, 1, 2, [] { return false; });
  EXPECT_GT(car->transform().position().y, 1.2f) << "the crane did not lift the car";
  holdStick(1, 0, 10, [&] { return trolley->transform().position().x >= spotX; });
  Run(2);  // the swing dies down
  holdStick(0, -1, 10, [&] { return car->transform().position().y <= 0.45f; });
  Tap("HookBtn");
  EXPECT_EQ(tower->Hook, 0);
  holdStick(0, 1, 1.5f, [] { return false; });
  for (float s = 0; s < 12 && !Completed(); s += 0.5f) Run(0.5f);
  EXPECT_TRUE(Completed());
}

TEST_F(World2Level3SceneTest, CarLetGoInTheHollowRollsToTheSpotAndFinishesTheLevel) {
  // How far from the spot the car is set down, on either wall of the hollow.
  for (float dx : {-1.7f, -0.9f, 0.0f, 0.8f, 1.7f}) {
    SCOPED_TRACE(dx);
    Open();
    const Vec3 spot = GameObject::Find("Spot")->transform().position();
    car->transform().SetPosition({spot.x + dx, spot.y + 0.5f, 0});
    for (float s = 0; s < 12 && !Completed(); s += 0.5f) Run(0.5f);
    EXPECT_TRUE(Completed());
    EXPECT_LT(FromSpot(car).Length(), 0.2f);
  }
}

}  // namespace
}  // namespace ty
