// The drilling level as shipped in scenes/: both panels are big and clear
// from 4:3 to 20:9 and the swap sign shows one at a time, taking the camera
// along; the drill runs exactly while its button is held; the joystick
// raises and lowers the boom and swings the stick; the rockfall holds the
// filler back until the stones are gone, and then the filler stops by the
// flag and finishes the level; the bit lowered on the joystick with the
// drill held breaks both stones, and lifted, it lets the filler by.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "levels/LevelController.h"
#include "machines/WheelDrive.h"
#include "tests/levels1/LevelSceneTest.h"

namespace ty {
namespace {

class World2Level2SceneTest : public test::LevelSceneTest {
 protected:
  void Run(float s) { engine->RunFrames(static_cast<int>(s * 60)); }
  // Finger 2 held on a button of the panel.
  void Hold(const char* name) { engine->input().InjectPointerDown(2, ScreenRect(name).Center()); }
  void Lift() { engine->input().InjectPointerUp(2); }
  static float LocalAngle(const char* name) {
    return GameObject::Find(name)->transform().localRotation();
  }
  static bool Completed() {
    GameObject* box = GameObject::Find("PauseBox");
    return box && box->GetComponent<Image>()->sprite == "popup/complete";
  }
};

TEST_F(World2Level2SceneTest, BothPanelsAreBigAndApartFrom4By3To20By9) {
  ExpectBothPanelsFit("World2Level2",
                      {"SwapBtn", "Joystick", "DrillBtn", "GasBtn", "BreakBtn", "RevBtn"},
                      {"SwapBtn", "GasBtn", "BreakBtn", "RevBtn"});
}

TEST_F(World2Level2SceneTest, TheSwapSignCyclesTheTwoMachines) {
  ExpectSwapCycle("World2Level2", {"DrillerBtns", "FillerBtns"}, {"CameraFocus", "CimentFiller"});
}

TEST_F(World2Level2SceneTest, TheDrillRunsWhileItsButtonIsHeld) {
  OpenLevel("World2Level2");
  auto* sound = GameObject::Find("Drilling")->GetComponent<AudioSource>();
  auto* rod = GameObject::Find("rod2")->GetComponent<Animator>();
  for (bool held : {true, false, true, false}) {
    SCOPED_TRACE(held ? "held" : "let go");
    if (held)
      Hold("DrillBtn");
    else
      Lift();
    engine->Frame();
    EXPECT_EQ(World2Level2::StoneAl, held);
    EXPECT_EQ(sound->isPlaying(), held);
    EXPECT_EQ(rod->enabled(), held);
  }
}

TEST_F(World2Level2SceneTest, TheJoystickWorksTheBoomAndTheStick) {
  struct Case {
    float dx, dy;
    float boom, stick;  // the sign each one turns by (0: stays)
  } cases[] = {{0, 1, 1, 0}, {1, 0, 0, 1}, {-1, 0, 0, -1}, {1, -1, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    OpenLevel("World2Level2");
    // The boom starts at its top stop: first a second down and forward, off
    // it (straight down, the stick's foot swings back onto the bridge's post).
    Stick(1, -1);
    Run(1);
    LetGo();
    Run(0.5f);
    const float boom = LocalAngle("Boom"), stick = LocalAngle("Stick");
    Stick(c.dx, c.dy);
    Run(1);
    LetGo();
    // A second of a push turns a part 20 degrees, or up to its stop.
    const float turnedBoom = LocalAngle("Boom") - boom, turnedStick = LocalAngle("Stick") - stick;
    if (c.boom == 0)
      EXPECT_NEAR(turnedBoom, 0, 3);
    else
      EXPECT_GT(turnedBoom * c.boom, 10);
    if (c.stick == 0)
      EXPECT_NEAR(turnedStick, 0, 4);
    else
      EXPECT_GT(turnedStick * c.stick, 10);
  }
}

TEST_F(World2Level2SceneTest, TheRockfallHoldsTheFillerBackUntilItIsGone) {
  for (bool cleared : {false, true}) {
    SCOPED_TRACE(cleared ? "cleared" : "stones in place");
    OpenLevel("World2Level2");
    if (cleared)
      for (const char* stone : {"Stone1", "Stone2"}) GameObject::Destroy(GameObject::Find(stone));
    Tap("SwapBtn");
    Tap("GasBtn");
    Run(30);
    GameObject* filler = GameObject::Find("CimentFiller");
    if (cleared) {
      EXPECT_TRUE(Completed());
    } else {
      EXPECT_LT(filler->transform().position().x, 2.5f);
      EXPECT_FALSE(Completed());
    }
  }
}

TEST_F(World2Level2SceneTest, TheDrillClearsTheRoadForTheFillerWithTheBitLiftedOutOfIt) {
  OpenLevel("World2Level2");
  Tap("GasBtn");
  Run(5);
  Stick(1, -1);
  Hold("DrillBtn");
  GameObject* rocks = GameObject::Find("Rockfall");
  for (float s = 0; s < 60 && rocks->transform().childCount() > 1; s += 0.5f) Run(0.5f);
  EXPECT_EQ(rocks->transform().childCount(), 1) << "only the dust is left";
  Lift();
  Stick(0, 1);
  Run(3);
  LetGo();
  Tap("SwapBtn");
  Tap("GasBtn");
  Run(30);
  EXPECT_TRUE(Completed());
}

}  // namespace
}  // namespace ty
