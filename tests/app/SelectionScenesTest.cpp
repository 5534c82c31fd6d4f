// World and level selection with the game's scene files: locks from the
// saved progress, the chosen world's panel, and what each button sends.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/LevelBtn.h"
#include "engine/render/Animator.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "platform/Preferences.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

// Opens the world and level selection scenes with chosen progress and checks which buttons are
// open, which panel shows and what a tap hands on. Progress comes from the preferences "level" and
// "world2", and the chosen world from the static Selections::LevelNumber; the tests set these
// before opening the scene, because the screen applies them in its first frames. A tap on an open
// button leaves its result in SubSelection::MyBtnNumber, LoadingScene::SceneName and the analytics
// list, then the loading screen takes over.
class SelectionScenesTest : public AppTest {
 protected:
  ty::GameObject* Named(const std::string& name) { return scene().FindByName(name, false); }
  // The lock picture must be the button's first child; a different child order in the scene file
  // would break this lookup.
  ty::Image* LockOf(const std::string& button) {
    return Named(button)->transform().GetChild(0)->gameObject()->GetComponent<ty::Image>();
  }
  // Reads the Button component's own switch, not whether the object is visible: a locked button is
  // still on screen.
  bool IsOpen(const std::string& button) {
    return Named(button)->GetComponent<ty::Button>()->enabled();
  }
};

TEST_F(SelectionScenesTest, LevelButtonsOpenUpToTheStoredLevel) {
  struct Case {
    int stored;  // 0: nothing stored (a fresh install)
    int open;    // buttons 1..open are open
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {6, 6}, {10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.stored));
    // Zero deletes the key instead of storing 0, so the case really tests a missing value and also
    // drops what the case before had stored.
    if (c.stored)
      ty::Preferences::SetInt("level", c.stored);
    else
      ty::Preferences::DeleteKey("level");
    // Each world is opened in turn, because the buttons of a hidden panel do not start and would
    // show no lock state.
    for (int world : {1, 2}) {
      Selections::LevelNumber = world;
      OpenFile("SubSelection");
      // A panel shown on the first frame starts its buttons on the next.
      engine->RunFrames(2);
      // World 1 holds buttons 1 to 5 and World 2 holds 6 to 10. With level 6 stored, World 2 has
      // Level6Btn open with a lock alpha of 0, while 7 to 10 keep an alpha of 1.
      for (int k = world == 1 ? 1 : 6; k <= (world == 1 ? 5 : 10); ++k) {
        const std::string name = "Level" + std::to_string(k) + "Btn";
        const bool open = k <= c.open;
        EXPECT_EQ(IsOpen(name), open) << name;
        EXPECT_EQ(LockOf(name)->color.a, open ? 0.f : 1.f) << name;
        EXPECT_EQ(Named(name)->GetComponent<LevelBtn>()->UnlockAtMe, k);
      }
    }
  }
}

TEST_F(SelectionScenesTest, ALockedLevelButtonDoesNotReact) {
  Selections::LevelNumber = 1;
  OpenFile("SubSelection");
  engine->Frame();
  // Tap succeeds on a locked button too; it reports that the press was made, not that the button
  // acted on it.
  ASSERT_TRUE(Tap("Level2Btn"));
  engine->RunFrames(3);
  EXPECT_EQ(SceneName(), "SubSelection");
  // Still the starting value, so the level handler never ran.
  EXPECT_EQ(SubSelection::MyBtnNumber, 0);
  ASSERT_TRUE(Tap("Level1Btn"));
  EXPECT_EQ(SceneName(), "LoadingScene");
  EXPECT_EQ(SubSelection::MyBtnNumber, 1);
}

TEST_F(SelectionScenesTest, WorldTwoFollowsItsStoredValue) {
  struct Look {
    bool animator, button;
    ty::Color lock;
  };
  // A look that neither rule makes, set before the first frame, shows
  // whether the screen left the button alone.
  const Look mixed{true, false, {1, 0, 0, 0.5f}};
  // A missing value must look the same as a stored 0, which is locked. A stored 2 fits neither
  // rule, so the mixed look has to come through untouched.
  struct Case {
    int stored;  // -1: nothing stored
    Look expected;
  } cases[] = {
      {-1, {false, false, {1, 1, 1, 1}}},
      {0, {false, false, {1, 1, 1, 1}}},
      {1, {true, true, {0, 0, 0, 0}}},
      {2, mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Here 0 is a real stored value, so -1 stands for "nothing stored" and deletes the key.
    if (c.stored >= 0)
      ty::Preferences::SetInt("world2", c.stored);
    else
      ty::Preferences::DeleteKey("world2");
    OpenFile("Selections");
    auto* animator = Named("World2Btn")->GetComponent<ty::Animator>();
    auto* button = Named("World2Btn")->GetComponent<ty::Button>();
    // The look is changed after loading but before the first frame. Any later, and it would
    // overwrite the result the test wants to see.
    animator->SetEnabled(mixed.animator);
    button->SetEnabled(mixed.button);
    LockOf("World2Btn")->color = mixed.lock;
    engine->Frame();
    EXPECT_EQ(animator->enabled(), c.expected.animator);
    EXPECT_EQ(button->enabled(), c.expected.button);
    EXPECT_EQ(LockOf("World2Btn")->color, c.expected.lock);
    // World 1 is always open.
    EXPECT_TRUE(IsOpen("World1Btn"));
  }
}

TEST_F(SelectionScenesTest, TheSceneStoresWorldTwoLocked) {
  // With 2 stored the screen leaves the button alone, so the look checked below is the one in the
  // scene file.
  ty::Preferences::SetInt("world2", 2);
  OpenFile("Selections");
  engine->Frame();
  EXPECT_FALSE(Named("World2Btn")->GetComponent<ty::Animator>()->enabled());
  EXPECT_FALSE(IsOpen("World2Btn"));
  EXPECT_EQ(LockOf("World2Btn")->color, ty::Color(1, 1, 1, 1));
}

TEST_F(SelectionScenesTest, ALockedWorldTwoDoesNotReactAndAnOpenOnePulses) {
  OpenFile("Selections");
  engine->Frame();
  ASSERT_TRUE(Tap("World2Btn"));
  EXPECT_EQ(SceneName(), "Selections");
  EXPECT_EQ(Selections::LevelNumber, 0);

  ty::Preferences::SetInt("world2", 1);
  // The scene is opened again so that its first frame reads the new value.
  OpenFile("Selections");
  engine->Frame();
  ty::Transform& t = Named("World2Btn")->transform();
  // The starting values lie outside the expected scales, so the first frame replaces both. A
  // button that does not move would end with a difference of 0.
  float smallest = 10, largest = 0;
  for (int i = 0; i < 120; ++i) {
    engine->Frame();
    smallest = std::min(smallest, t.localScale().x);
    largest = std::max(largest, t.localScale().x);
  }
  EXPECT_GT(largest - smallest, 0.02f);
  ASSERT_TRUE(Tap("World2Btn"));
  EXPECT_EQ(Selections::LevelNumber, 2);
  EXPECT_EQ(LoadingScene::SceneName, "SubSelection");
}

TEST_F(SelectionScenesTest, LevelSelectionShowsTheChosenWorld) {
  struct Case {
    int world;
    bool world1Shown, world2Shown;
  } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world);
    Selections::LevelNumber = c.world;
    OpenFile("SubSelection");
    // The scene stores World 1 shown and World 2 hidden; 0 and 3 keep that.
    engine->Frame();
    // activeSelf reads the panel's own switch, so the state of its parents does not affect the
    // result.
    EXPECT_EQ(Named("World1Panel")->activeSelf(), c.world1Shown);
    EXPECT_EQ(Named("World2Panel")->activeSelf(), c.world2Shown);
  }
}

TEST_F(SelectionScenesTest, EachLevelButtonNamesItsSceneAndScore) {
  // Level 10 opens all ten buttons, so no tap below lands on a locked one.
  ty::Preferences::SetInt("level", 10);
  const char* scenes[] = {"World1Level1", "World1Level2", "World1Level3", "World1Level4",
                          "World1Level5", "World2Level1", "World2Level2", "World2Level3",
                          "World2Level4", "World2Level5"};
  std::vector<std::string> expected;
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    // Buttons count from 1 and the table from 0: k = 6 reads scenes[5], "World2Level1".
    const std::string level = scenes[k - 1];
    Selections::LevelNumber = k <= 5 ? 1 : 2;
    // Set to something that is not a level name, so the match after the tap shows that this tap
    // wrote it.
    LoadingScene::SceneName = "SubSelection";
    OpenFile("SubSelection");
    engine->RunFrames(2);
    ASSERT_TRUE(Tap("Level" + std::to_string(k) + "Btn"));
    EXPECT_EQ(SubSelection::MyBtnNumber, k);
    EXPECT_EQ(LoadingScene::SceneName, level);
    EXPECT_EQ(SceneName(), "LoadingScene");
    expected.push_back("start Sub_Selection_Scene/Sub_Selection_Scene_Start 2");
    expected.push_back("design Sub_Selection_Scene:" + level + ":2");
  }
  // Each of the ten passes adds two entries, so 20 are compared in order; a further event from the
  // loading screen would fail here.
  EXPECT_EQ(AnalyticsEvents(), expected);
}

TEST_F(SelectionScenesTest, ALevelButtonOutsideTheTableKeepsTheTarget) {
  Selections::LevelNumber = 1;
  LoadingScene::SceneName = "SubSelection";
  OpenFile("SubSelection");
  engine->Frame();
  auto* menu = ty::GameObject::FindObjectOfType<SubSelection>();
  // The table ends at 10 and no button sends 11, so the handler is called directly. It still
  // stores the number and opens the loading screen, but the target stays as it was and no design
  // event is sent.
  menu->World1Levels(11);
  EXPECT_EQ(SubSelection::MyBtnNumber, 11);
  EXPECT_EQ(LoadingScene::SceneName, "SubSelection");
  // Both panels go on the way out.
  EXPECT_FALSE(Named("World1Panel")->activeSelf());
  EXPECT_FALSE(Named("World2Panel")->activeSelf());
  // The panels are checked before this frame because it replaces the scene, and Named searches
  // only the current one.
  engine->Frame();
  EXPECT_EQ(SceneName(), "LoadingScene");
  EXPECT_EQ(AnalyticsEvents(),
            (std::vector<std::string>{"start Sub_Selection_Scene/Sub_Selection_Scene_Start 2"}));
}

TEST_F(SelectionScenesTest, AMissingLevelSceneReturnsToLevelSelection) {
  ty::Preferences::SetInt("level", 7);
  Selections::LevelNumber = 2;
  OpenFile("SubSelection");
  engine->RunFrames(2);
  ASSERT_TRUE(Tap("Level7Btn"));
  ASSERT_EQ(SceneName(), "LoadingScene");
  // Waits until the loading screen is left, whichever scene follows, because the outcome depends
  // on whether the level file exists.
  ASSERT_TRUE(engine->RunUntil([&] { return SceneName() != "LoadingScene"; }, 3));
  engine->Frame();
  // Level scenes arrive with later work; until then the player comes back here.
  const bool levelExists =
      std::filesystem::exists(std::string(TRUCKYARD_SOURCE_DIR) + "/scenes/World2Level2.json");
  // Button 7 is the second of World 2, after the five of World 1, hence World2Level2.
  EXPECT_EQ(SceneName(), levelExists ? "World2Level2" : "SubSelection");
  EXPECT_EQ(SubSelection::MyBtnNumber, 7);
  if (!levelExists) {
    // The scene file stores this panel hidden, so seeing it shows that the chosen world survived
    // the trip through the loading screen.
    EXPECT_TRUE(Named("World2Panel")->activeSelf());
  }
}

TEST_F(SelectionScenesTest, TheSelectionScreensKeepLandscape) {
  for (const char* name : {"Selections", "SubSelection"}) {
    SCOPED_TRACE(name);
    OpenFile(name);
    engine->Frame();
    // Portrait is set after the first frame, so setting landscape once at the start would not be
    // enough: the screen has to restore it in a later frame.
    engine->screen().SetOrientation(ty::ScreenOrientation::Portrait);
    engine->Frame();
    EXPECT_EQ(engine->screen().orientation(), ty::ScreenOrientation::LandscapeLeft);
  }
}

}  // namespace
}  // namespace app::test
