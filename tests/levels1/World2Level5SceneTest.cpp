// The lift level as shipped in scenes/: both panels are big and clear from
// 4:3 to 20:9 and the swap sign shows one at a time, taking the camera along;
// the striped post holds the drum only while the block stands on the button,
// so that a block lifted off with the fire still burning sends the drum into
// the fire (it explodes and the level is lost) and one lifted off after the
// fire is out leaves the drum whole by the logs; the lift carries the lifter
// crane up to the high road, where the flag completes the level.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "machines/HookGrip.h"
#include "machines/WheelDrive.h"
#include "machines/Winch.h"
#include "tests/levels1/LevelSceneTest.h"
#include "world/WaterJet.h"

namespace ty {
namespace {

class World2Level5SceneTest : public test::LevelSceneTest {
 protected:
  void Run(float s) { engine->RunFrames(static_cast<int>(s * 60)); }

  template <class Done>
  void RunUntil(float seconds, Done done) {
    for (float s = 0; s < seconds && !done(); s += 1.0f / 60) engine->Frame();
  }
  template <class Done>
  void HoldStick(float dx, float dy, float seconds, Done done) {
    Stick(dx, dy);
    RunUntil(seconds, done);
    LetGo();
  }

  static float X(const char* name) { return GameObject::Find(name)->transform().position().x; }
  static float Y(const char* name) { return GameObject::Find(name)->transform().position().y; }
  static std::string Popup() {
    GameObject* box = GameObject::Find("PauseBox");
    return box ? box->GetComponent<Image>()->sprite.path : "";
  }

  // The fire truck up to the fire and its jet on until the fire is out.
  void PutFireOut() {
    GameObject* truck = GameObject::Find("TruckFire");
    truck->GetComponent<WorldLevel5TrcukFireControl>()->GasBtn();
    RunUntil(20, [] { return X("TruckFire") >= -10.5f; });
    truck->GetComponent<World2Level5WaterControl>()->WaterPlay();
    RunUntil(20, [] { return GameObject::Find("ParitlceChilds")->transform().childCount() == 3; });
    ASSERT_EQ(GameObject::Find("ParitlceChilds")->transform().childCount(), 3);
    truck->GetComponent<WorldLevel5TrcukFireControl>()->BreakBtn();
    truck->GetComponent<World2Level5WaterControl>()->WaterStop();
  }

  // The lifter crane's boom out, up to the block, the hook onto it, and the
  // boom up and in with the block.
  void LiftBlockOff() {
    Tap("SwapBtn");
    GameObject* lifter = GameObject::Find("LifterCrane");
    auto* drive = lifter->GetComponent<World2Level5TrcukLifter>();
    auto* winch = lifter->GetComponent<World2Level5RopeControl>();
    auto* hook = GameObject::Find("PickerGlapping")->GetComponent<World2Level5HookGlapping>();
    ASSERT_TRUE(drive && winch && hook);
    GameObject* reach = GameObject::Find("Reach");
    HoldStick(1, 0, 12, [&] { return reach->transform().localPosition().x >= 2.9f; });
    drive->GasBtn();
    RunUntil(15, [] { return X("picker") >= 11.3f; });
    drive->BreakBtn();
    winch->RopeIncrease();
    RunUntil(5, [&] { return hook->Catch; });
    winch->RopeStop();
    ASSERT_TRUE(hook->Catch);
    hook->HookBtn();
    ASSERT_EQ(hook->Hook, 1);
    winch->RopeDecrease();
    Run(1);
    winch->RopeStop();
    HoldStick(-1, 1, 12, [&] { return reach->transform().localPosition().x <= 1.6f; });
    EXPECT_GE(Y("Block1"), 1.6f) << "the block rides high over the deck";
  }
};

TEST_F(World2Level5SceneTest, BothPanelsAreBigAndApartFrom4By3To20By9) {
  ExpectBothPanelsFit("World2Level5",
                      {"SwapBtn", "GasBtn", "BreakBtn", "RevBtn", "WaterOnBtn", "WaterOffBtn",
                       "NozzleDownBtn", "NozzleUpBtn"},
                      {"SwapBtn", "Joystick", "RopeDownBtn", "RopeUpBtn", "HookBtn", "GasBtn",
                       "BreakBtn"});
}

TEST_F(World2Level5SceneTest, SwapSignShowsOnePanelAtATimeAndTheCameraFollows) {
  ExpectSwapCycle("World2Level5", {"FireBtns", "LifterBtns"}, {"Lookout", "CameraFocus"});
}

TEST_F(World2Level5SceneTest, TheDrumMeetsTheFireOnlyIfTheBlockLeavesTheButtonFirst) {
  struct Case {
    bool fireOut;
    const char* popup;  // after the drum has slid down
    bool drumWhole;
  } const cases[] = {
      {true, "", true},
      {false, "popup/game Over", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fireOut ? "fire out" : "fire burning");
    OpenLevel("World2Level5");
    Run(1);
    const float drumX = X("RadioActiveDrum1");
    if (c.fireOut) PutFireOut();
    Run(2);
    EXPECT_FLOAT_EQ(X("RadioActiveDrum1"), drumX) << "held while the block is on the button";
    LiftBlockOff();
    RunUntil(15, [] {
      GameObject* d = GameObject::Find("RadioActiveDrum1");
      return !d || d->transform().position().x < -5.5f;
    });
    Run(1);
    EXPECT_EQ(Popup(), c.popup);
    EXPECT_EQ(GameObject::Find("RadioActiveDrum1") != nullptr, c.drumWhole);
  }
}

TEST_F(World2Level5SceneTest, TheLiftCarriesTheLifterUpToTheFlag) {
  OpenLevel("World2Level5");
  Run(1);
  PutFireOut();
  LiftBlockOff();
  auto* drive = GameObject::Find("LifterCrane")->GetComponent<World2Level5TrcukLifter>();
  drive->GasBtn();
  RunUntil(20, [] { return X("LifterCrane") >= 11; });
  drive->BreakBtn();
  RunUntil(30, [] { return Y("Deck") > 1; });
  RunUntil(30, [] { return Y("Deck") < -0.1f; });
  drive->GasBtn();
  RunUntil(10, [] { return X("LifterCrane") >= 15.9f; });
  drive->BreakBtn();
  RunUntil(30, [] { return Y("Deck") > 3.8f; });
  EXPECT_GT(Y("LifterCrane"), 4.5f) << "up with the deck";
  drive->GasBtn();
  RunUntil(20, [] { return X("LifterCrane") >= 24.6f; });
  drive->BreakBtn();
  RunUntil(10, [] { return Popup() == "popup/complete"; });
  EXPECT_EQ(Popup(), "popup/complete");
}

}  // namespace
}  // namespace ty
