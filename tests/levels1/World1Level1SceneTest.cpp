// The first level as shipped in scenes/: its buttons are big enough for a
// small child and clear of the screen edges, and the dump truck is tuned so
// that it climbs the hills on gas, holds on a slope when braked, never tips
// over, and comes to rest by the flag where the ring fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Joint2D.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "levels/LevelController.h"
#include "machines/ButtonPart.h"
#include "machines/WheelDrive.h"
#include "tests/levels1/LevelSceneTest.h"

namespace ty {
namespace {

class World1Level1SceneTest : public test::LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    Open();
  }

  // Opens the level on a fresh engine (no finger held), on a screen of that
  // size or the default one.
  void Open(int width = 0, int height = 0) {
    OpenLevel("World1Level1", width, height);
    truck = GameObject::Find("Truck");
    ASSERT_NE(truck, nullptr);
    drive = truck->GetComponent<DumperControl>();
    ASSERT_NE(drive, nullptr);
    box = GameObject::Find("DumperBox");
    ASSERT_NE(box, nullptr);
  }

  // A finger on a button, or off to its side; the press or release reaches
  // the button in the next frame.
  void Finger(const char* verb, int id, const std::string& name, bool onIt = true) {
    Rect r;
    GameObject* g = GameObject::Find(name);
    ASSERT_NE(g, nullptr) << name;
    ASSERT_TRUE(engine->ui().ScreenRectOf(g, r)) << name;
    const Vec2 at = r.Center() + Vec2{onIt ? 0 : r.w * 1.5f, 0};
    Input& in = engine->input();
    if (std::string(verb) == "down")
      in.InjectPointerDown(id, at);
    else if (std::string(verb) == "move")
      in.InjectPointerMove(id, at);
    else
      in.InjectPointerUp(id, at);
  }

  // The box's tilt on the truck, in degrees (0 down, 50 fully tipped).
  float BoxTilt() const { return box->transform().rotation() - truck->transform().rotation(); }

  // Runs s seconds of game time and returns the largest tilt seen.
  float Drive(float s) {
    float worst = 0;
    const int frames = static_cast<int>(s * 60);
    for (int i = 0; i < frames; ++i) {
      engine->Frame();
      worst = std::max(worst, std::fabs(WheelDrive::SlopeOf(truck->transform().rotation())));
    }
    return worst;
  }

  Vec3 Pos() const { return truck->transform().position(); }

  GameObject* truck = nullptr;
  GameObject* box = nullptr;
  DumperControl* drive = nullptr;
};

// Every control of the screen is a button, big, inside the screen with a
// margin, and clear of the others.
void ExpectControlsFit() {
  const std::vector<const char*> panel = {"GasBtn",   "BreakBtn",   "RevBtn",
                                          "DumperUp", "DumperDown", "DumperStop"};
  for (const char* name : panel) {
    GameObject* g = GameObject::Find(name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_NE(g->GetComponent<Button>(), nullptr) << name;
  }
  test::ExpectControlsFit(panel);
}

TEST_F(World1Level1SceneTest, ControlButtonsAreBigTappableAndApartFrom4By3To20By9) {
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Open(w, h);
    ExpectControlsFit();
  }
}

TEST_F(World1Level1SceneTest, BrakeHoldsTheTruckOnTheFirstHill) {
  const float startX = Pos().x;
  drive->GasBtn();
  Drive(6);
  const float slope = WheelDrive::SlopeOf(truck->transform().rotation());
  EXPECT_GT(Pos().x, startX + 4);
  EXPECT_GT(slope, 8) << "expected to be climbing the first hill";
  drive->BreakBtn();
  Drive(1.5f);
  const Vec3 held = Pos();
  Drive(3);
  EXPECT_NEAR(Pos().x, held.x, 0.02f);
  EXPECT_NEAR(Pos().y, held.y, 0.02f);
}

TEST_F(World1Level1SceneTest, GasAloneBringsTheTruckUprightToTheFlagAndFillsTheRing) {
  drive->GasBtn();
  const float worst = Drive(30);
  EXPECT_LT(worst, 40) << "the truck tilted too far on the way";
  GameObject* spot = GameObject::Find("Spot");
  ASSERT_NE(spot, nullptr);
  // The level completes: the popup shows "complete" and the drive buttons are gone.
  GameObject* popup = GameObject::Find("FinalPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->activeSelf());
  GameObject* box = GameObject::Find("PauseBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetComponent<Image>()->sprite, "popup/complete");
  EXPECT_EQ(GameObject::Find("GasBtn"), nullptr);
  EXPECT_LT(Vec3::Distance(Pos(), spot->transform().position()), 0.2f);
}

TEST_F(World1Level1SceneTest, ReverseBacksTheTruckUpToTheLeftBank) {
  drive->RevBtn();
  const float worst = Drive(8);
  EXPECT_LT(worst, 40);
  // The bank stops it before the end of the road and it rolls back down.
  EXPECT_LT(Pos().x, -3);
  EXPECT_GT(Pos().x, -12);
}

TEST_F(World1Level1SceneTest, BoxTipsToItsStopAndComesBackDown) {
  GameObject* boxObject = GameObject::Find("DumperBox");
  ASSERT_NE(boxObject, nullptr);
  auto* dumper = boxObject->GetComponent<Dumper>();
  auto* hinge = boxObject->GetComponent<HingeJoint2D>();
  ASSERT_NE(dumper, nullptr);
  ASSERT_NE(hinge, nullptr);
  const float rest = truck->transform().rotation();
  ASSERT_TRUE(dumper->CallMethod("DumperUp"));
  Drive(6);
  EXPECT_NEAR(boxObject->transform().rotation() - truck->transform().rotation(), 50, 3);
  ASSERT_TRUE(dumper->CallMethod("DumperDown"));
  Drive(7);
  EXPECT_NEAR(boxObject->transform().rotation() - truck->transform().rotation(), 0, 1.5f);
  // The tipped box never lifted the truck off its wheels.
  EXPECT_NEAR(truck->transform().rotation(), rest, 2);
}

TEST_F(World1Level1SceneTest, DriveButtonsLatchOnPress) {
  struct Case {
    const char* button;
    float dir;
    int brake;
  } cases[] = {{"GasBtn", 1, 0}, {"RevBtn", -1, 0}, {"BreakBtn", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Open();
    Finger("down", 1, c.button);
    engine->Frame();
    EXPECT_EQ(drive->dir, c.dir);
    EXPECT_EQ(drive->ForBrack, c.brake);
    Finger("up", 1, c.button);
    engine->Frame();
    EXPECT_EQ(drive->dir, c.dir);  // the latch outlives the finger
  }
}

TEST_F(World1Level1SceneTest, TheBoxMovesOnlyWhileItsArrowIsHeld) {
  // Each case lifts the box for 2 s with a finger on the up arrow, then lets
  // go in its own way; the box must then hold part of the way up.
  struct Case {
    const char* name;
    std::function<void()> letGo;
  };
  const Case cases[] = {
      {"released", [&] { Finger("up", 1, "DumperUp"); }},
      {"dragged off, then released",
       [&] {
         Finger("move", 1, "DumperUp", false);
         Drive(0.5f);
         Finger("up", 1, "DumperUp", false);
       }},
      {"stop pressed by another finger", [&] { Finger("down", 2, "DumperStop"); }},
      {"paused: the panel hides under the finger",
       [&] {
         Finger("down", 2, "PausedBtn");
         Finger("up", 2, "PausedBtn");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Finger("down", 1, "DumperUp");
    Drive(2);
    const float lifting = BoxTilt();
    EXPECT_GT(lifting, 5);
    c.letGo();
    Drive(0.2f);
    const float held = BoxTilt();
    EXPECT_LT(held, 45);  // stopped before its limit
    Drive(2);
    EXPECT_NEAR(BoxTilt(), held, 2);
  }
  // Down runs the same way, on its own arrow.
  Open();
  Finger("down", 1, "DumperUp");
  Drive(2);
  Finger("up", 1, "DumperUp");
  Finger("down", 1, "DumperDown");
  Drive(2);
  EXPECT_LT(BoxTilt(), 2);
}

}  // namespace
}  // namespace ty
