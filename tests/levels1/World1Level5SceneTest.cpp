// The stone-crushing level as shipped in scenes/: the three machines' panels
// are big and apart from 4:3 to 20:9, the swap sign goes round the three
// with the camera from the crane to the dump truck and the crusher, the dump truck's box tips its
// stones out on the road, the crane's stick raises its boom and its scoop drops the boulder on the
// road ahead of the crusher, and the level is done once no stone is left.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "machines/WheelDrive.h"
#include "tests/levels1/LevelSceneTest.h"
#include "world/CameraSmoothFollow.h"

namespace ty {
namespace {

constexpr const char* kScene = "World1Level5";

class World1Level5SceneTest : public test::LevelSceneTest {
 protected:
  void Run(float s) { engine->RunFrames(static_cast<int>(s * 60)); }
  // Holds finger 2 on a button for s seconds.
  void Hold(const char* name, float s) {
    engine->input().InjectPointerDown(2, ScreenRect(name).Center());
    Run(s);
    engine->input().InjectPointerUp(2);
    engine->Frame();
  }
  static float Y(const char* name) { return GameObject::Find(name)->transform().position().y; }
  static float Turn(const char* part, const char* machine) {
    return GameObject::Find(part)->transform().rotation() -
           GameObject::Find(machine)->transform().rotation();
  }
};

TEST_F(World1Level5SceneTest, AllThreePanelsAreBigAndApartFrom4By3To20By9) {
  Controls drive = {"SwapBtn", "GasBtn", "BreakBtn", "RevBtn"};
  Controls dumper = drive, crane = drive;
  for (const char* b : {"DumperUp", "DumperDown", "DumperStop"}) dumper.push_back(b);
  for (const char* b : {"Joystick", "JawOpen", "JawClose", "JawStop"}) crane.push_back(b);
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    OpenLevel(kScene, w, h);
    for (Controls* panel : {&crane, &dumper, &drive}) {
      test::ExpectControlsFit(*panel);
      Tap("SwapBtn");
    }
  }
}

TEST_F(World1Level5SceneTest, SwapSignGoesRoundTheThreeMachinesWithTheCamera) {
  const std::pair<const char*, const char*> turns[] = {
      {"CraneBtns", "Crane"}, {"DumperBtns", "DumperTruck"}, {"CrusherBtns", "CrusherTruck"}};
  for (int taps = 0; taps < 4; ++taps) {
    SCOPED_TRACE(std::to_string(taps) + " taps");
    OpenLevel(kScene);
    for (int i = 0; i < taps; ++i) Tap("SwapBtn");
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(GameObject::Find(turns[k].first) != nullptr, k == taps % 3) << turns[k].first;
    auto* follow = GameObject::Find("Main Camera")->GetComponent<CameraSmoothFollow>();
    ASSERT_TRUE(follow && follow->target);
    // The camera follows the machine or a point of it.
    Transform* followed = &follow->target->transform();
    while (followed->parent()) followed = followed->parent();
    EXPECT_EQ(followed->gameObject()->name, turns[taps % 3].second);
  }
}

TEST_F(World1Level5SceneTest, TheDumpTruckTipsItsStonesOutOnTheRoad) {
  OpenLevel(kScene);
  Tap("SwapBtn");
  const float closed = Turn("DumperBox", "DumperTruck");
  Hold("DumperUp", 6);
  EXPECT_GT(Turn("DumperBox", "DumperTruck"), closed + 40) << "up tips the box";
  Run(2);
  for (const char* stone : {"Stone3", "Stone4"}) EXPECT_LT(Y(stone), 0.5f) << stone;
  Hold("DumperDown", 7);
  EXPECT_LT(Turn("DumperBox", "DumperTruck"), closed + 5) << "down lowers it again";
}

TEST_F(World1Level5SceneTest, TheCraneLiftsItsBoomAndDropsTheBoulderAheadOfTheCrusher) {
  OpenLevel(kScene);
  const float boom = Turn("Boom", "Crane");
  Stick(0, 1);
  Run(1);
  LetGo();
  EXPECT_GT(Turn("Boom", "Crane"), boom + 10) << "stick up raises the boom";
  Run(0.5f);
  Hold("JawOpen", 3);
  Run(2);
  const Vec3 boulder = GameObject::Find("Stone6")->transform().position();
  EXPECT_LT(boulder.y, 0.6f) << "on the road, not on the ledge";
  const float roller = GameObject::Find("TyreFront")->transform().position().x;
  EXPECT_GT(boulder.x, roller) << "ahead of the crusher's roller";
}

TEST_F(World1Level5SceneTest, TheCraneDrivesBothWaysButStaysOnItsLedge) {
  OpenLevel(kScene);
  GameObject* crane = GameObject::Find("Crane");
  const float start = crane->transform().position().x;
  Tap("GasBtn");
  Run(6);
  EXPECT_GT(crane->transform().position().x, start + 0.05f) << "gas moves it";
  EXPECT_GT(Y("Crane"), 3.0f) << "the rock at the edge holds it on the ledge";
  Tap("RevBtn");
  Run(4);
  EXPECT_LT(crane->transform().position().x, start - 0.5f) << "reverse backs it up";
}

TEST_F(World1Level5SceneTest, TheLevelIsDoneOnceNoStoneIsLeft) {
  OpenLevel(kScene);
  Run(2);
  GameObject* stones = GameObject::Find("Sones");
  ASSERT_NE(stones, nullptr);
  ASSERT_EQ(stones->transform().childCount(), 6);
  EXPECT_EQ(GameObject::Find("PauseBox"), nullptr);
  for (int k = stones->transform().childCount() - 1; k >= 1; --k)
    GameObject::Destroy(stones->transform().GetChild(k)->gameObject());
  Run(4);
  EXPECT_EQ(GameObject::Find("PauseBox"), nullptr) << "one stone is left";
  GameObject::Destroy(stones->transform().GetChild(0)->gameObject());
  Run(4);
  GameObject* box = GameObject::Find("PauseBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetComponent<Image>()->sprite, "popup/complete");
}

}  // namespace
}  // namespace ty
