// The drum level as shipped in scenes/: both panels are big and clear from 4:3
// to 20:9 and the swap sign shows one at a time, taking the camera along; the
// crane lowers drums onto the truck's deck without a knock, and the truck
// carries them to the flag, braked there or stopped by its pole, where the
// level completes; a drum let go loses
// more of its bar the higher it falls, one let fall from the top of the jib
// explodes and loses the level, and one going off on the hook leaves the hook
// hanging free.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "machines/HookGrip.h"
#include "machines/WheelDrive.h"
#include "tests/levels1/LevelSceneTest.h"

namespace ty {
namespace {

constexpr float kFullBar = 1.2f;

class World2Level4SceneTest : public test::LevelSceneTest {
 protected:
  void Open() {
    OpenLevel("World2Level4");
    Run(1);
    Tap("SwapBtn");
    trolley = GameObject::Find("Trolley");
    picker = GameObject::Find("PickerGlapping")->GetComponent<World2Level4HookGlapping>();
    ASSERT_TRUE(trolley && picker);
  }

  void Run(float s) { engine->RunFrames(static_cast<int>(s * 60)); }

  // Runs with the stick held until done() or the seconds are up.
  template <class Done>
  void HoldStick(float dx, float dy, float seconds, Done done) {
    Stick(dx, dy);
    for (float s = 0; s < seconds && !done(); s += 1.0f / 60) engine->Frame();
    LetGo();
  }

  // The trolley over the drum, the hook down onto it, caught and lifted clear
  // of the truck's deck.
  void Pick(const char* drum) {
    GameObject* g = GameObject::Find(drum);
    ASSERT_NE(g, nullptr) << drum;
    const float x = g->transform().position().x;
    HoldStick(-1, 0, 10, [&] { return trolley->transform().position().x <= x; });
    HoldStick(0, -1, 10, [&] { return picker->Catch; });
    ASSERT_TRUE(picker->Catch) << drum;
    Tap("HookBtn");
    ASSERT_EQ(picker->Hook, 1) << drum;
    HoldStick(0, 1, 10, [&] { return g->transform().position().y >= 2.1f; });
  }

  // Across to trolley x, down until it stands on the deck, let go, hook up.
  void SetDown(const char* drum, float x) {
    GameObject* g = GameObject::Find(drum);
    HoldStick(1, 0, 10, [&] { return trolley->transform().position().x >= x; });
    HoldStick(0, -1, 10, [&] { return g->transform().position().y <= 1.42f; });
    Tap("HookBtn");
    ASSERT_EQ(picker->Hook, 0) << drum;
    HoldStick(0, 1, 1, [] { return false; });
  }

  static float Bar(const char* drum) {
    return GameObject::Find(drum)->transform().GetChild(0)->GetChild(0)->gameObject()
        ->GetComponent<SpriteRenderer>()->size.x;
  }
  static std::string Popup() {
    GameObject* box = GameObject::Find("PauseBox");
    return box ? box->GetComponent<Image>()->sprite.path : "";
  }

  GameObject* trolley = nullptr;
  World2Level4HookGlapping* picker = nullptr;
};

TEST_F(World2Level4SceneTest, BothPanelsAreBigAndApartFrom4By3To20By9) {
  ExpectBothPanelsFit("World2Level4", {"SwapBtn", "GasBtn", "BreakBtn", "RevBtn"},
                      {"SwapBtn", "Joystick", "HookBtn"});
}

TEST_F(World2Level4SceneTest, SwapSignShowsOnePanelAtATimeAndTheCameraFollows) {
  ExpectSwapCycle("World2Level4", {"TruckBtns", "CraneBtns"}, {"Truck", "Trolley"});
}

TEST_F(World2Level4SceneTest, DrumsSetDownGentlyRideTheTruckToTheFlagWhole) {
  // Braked by the flag, or stopped by its pole.
  for (bool brakes : {true, false}) {
    SCOPED_TRACE(brakes ? "brake" : "pole");
    Open();
    Pick("DrumB");
    SetDown("DrumB", 6.45f);
    Pick("DrumA");
    SetDown("DrumA", 5.58f);
    EXPECT_FLOAT_EQ(Bar("DrumA"), kFullBar) << "a careful set-down is no knock";
    EXPECT_FLOAT_EQ(Bar("DrumB"), kFullBar);
    Tap("SwapBtn");
    GameObject* truck = GameObject::Find("Truck");
    auto* drive = truck->GetComponent<World2Level4Truck>();
    ASSERT_NE(drive, nullptr);
    const float spotX = GameObject::Find("Spot")->transform().position().x;
    drive->GasBtn();
    for (float s = 0; s < 40 && truck->transform().position().x < spotX - 0.45f; s += 0.05f)
      Run(0.05f);
    if (brakes) drive->BreakBtn();
    for (float s = 0; s < 10 && Popup() != "popup/complete"; s += 0.5f) Run(0.5f);
    EXPECT_EQ(Popup(), "popup/complete");
    for (const char* drum : {"DrumA", "DrumB"}) {
      GameObject* g = GameObject::Find(drum);
      ASSERT_NE(g, nullptr) << drum << " exploded on the way";
      EXPECT_NEAR(g->transform().position().x, truck->transform().position().x - 0.6f, 0.8f)
          << drum << " fell off the deck";
      EXPECT_FLOAT_EQ(Bar(drum), kFullBar) << drum << " was knocked on the road";
    }
  }
}

TEST_F(World2Level4SceneTest, DrumLetFallFromTheTopExplodesAndLosesTheLevel) {
  Open();
  Pick("DrumB");
  HoldStick(0, 1, 6, [] { return false; });
  Tap("HookBtn");
  for (float s = 0; s < 4 && Popup() != "popup/game Over"; s += 0.1f) Run(0.1f);
  EXPECT_EQ(Popup(), "popup/game Over");
  Run(0.2f);  // the drum lingers a moment under the explosion
  EXPECT_EQ(GameObject::Find("DrumB"), nullptr);
  ASSERT_NE(GameObject::Find("DrumA"), nullptr);
  EXPECT_FLOAT_EQ(Bar("DrumA"), kFullBar) << "the other drum is untouched";
}

TEST_F(World2Level4SceneTest, LetGoAboveTheGroundTheDrumLosesMoreTheHigherItFalls) {
  struct Case {
    float height;    // of the drum's foot above the ground when let go
    float low, high;  // the bar after it lands; -1: it went off
  } const cases[] = {
      {0.05f, 1.2f, 1.2f},  // as good as set down
      {0.3f, 0.95f, 1.05f},  // a clumsy let-go a hand high costs a sixth
      {0.8f, 0.45f, 0.55f},  // from most of a metre: more than half
      {1.2f, -1, -1},        // from higher: it goes off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Open();
    Pick("DrumB");
    GameObject* drum = GameObject::Find("DrumB");
    const float foot = 0.45f + c.height;
    HoldStick(0, drum->transform().position().y < foot ? 1 : -1, 6, [&] {
      return std::fabs(drum->transform().position().y - foot) < 0.03f;
    });
    Run(1);  // hanging still
    Tap("HookBtn");
    Run(2);
    drum = GameObject::Find("DrumB");
    const float bar = drum ? Bar("DrumB") : -1;
    EXPECT_GE(bar, c.low);
    EXPECT_LE(bar, c.high);
  }
}

TEST_F(World2Level4SceneTest, DrumExplodingOnTheHookLeavesTheHookHangingFree) {
  Open();
  Pick("DrumB");
  GameObject::Find("DrumB")->transform().GetChild(0)->GetChild(0)->gameObject()
      ->GetComponent<SpriteRenderer>()->size = {0, 0};
  Run(0.5f);
  EXPECT_EQ(Popup(), "popup/game Over");
  EXPECT_EQ(GameObject::Find("DrumB"), nullptr);
  picker->HookBtn();  // nothing left to let go
  Run(2);
  GameObject* hook = GameObject::Find("Picker");
  ASSERT_NE(hook, nullptr);
  EXPECT_GT(hook->transform().position().y, 2) << "the empty hook fell off its rope";
  EXPECT_NEAR(hook->transform().position().x, trolley->transform().position().x, 0.3f)
      << "the empty hook hangs under the trolley";
}

}  // namespace
}  // namespace ty
