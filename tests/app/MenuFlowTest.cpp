// Walking the menus with the game's scene files: the hand-off values along
// each path, when the main menu asks for an interstitial, what analytics
// hears, and the one music object that lasts the whole run.
#include <gtest/gtest.h>

#include <optional>

#include "app/BgSoundController.h"
#include "engine/audio/AudioSource.h"
#include "platform/Preferences.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

// Walks between the menu scenes by tapping their buttons and checks what is carried from one scene
// to the next. Go does one leg of a walk: tap, wait out the loading screen, then run the new
// scene's first frame, after which the hand-off values can be read. LoadingScene::PreviousScene is
// static and outlives each scene, so tests that depend on its starting value set or reset it
// themselves. Interstitial requests are counted from log lines, which pile up in log_ until a test
// clears them.
class MenuFlowTest : public AppTest {
 protected:
  // Taps a button and follows the loading screen to the next scene.
  void Go(const std::string& button, const std::string& scene) {
    // A failed ASSERT returns from Go alone; the calling test carries on with its next step.
    ASSERT_TRUE(Tap(button)) << button << " in " << SceneName();
    ASSERT_TRUE(RunUntilScene(scene, 3)) << "stuck in " << SceneName();
    engine->Frame();
  }
  // With no ad manager running, each interstitial request says so.
  int InterstitialRequests() const {
    // The count runs from the last time the captured lines were cleared, so it is a running total
    // along a path.
    int n = 0;
    for (auto& [level, text] : log_.lines)
      n += text == "no ad manager is running for ShowInterstitial";
    return n;
  }
  // An unset value becomes readable text, so comparisons and failure messages never read an empty
  // optional.
  static std::string Previous() { return LoadingScene::PreviousScene.value_or("(unset)"); }

  ty::test::LogCapture log_;
};

TEST_F(MenuFlowTest, PreviousSceneAlongTheMenuPaths) {
  struct Step {
    const char* button;  // null: open the main menu directly
    const char* scene;
    const char* previous;  // after the scene's first frame
    int interstitials;     // asked for so far
  };
  // The main menu asks when it finds PreviousScene unset or "OtherScene", and leaves "MainMenu"
  // behind. In the third path the first visit makes the count 1, level selection turns "MainMenu"
  // into "OtherScene", world selection keeps it, and the return to the menu makes the count 2. The
  // last trip never reaches level selection, so the count stays at 2.
  struct Path {
    const char* name;
    std::vector<Step> steps;
  } paths[] = {
      {"straight into the main menu", {{nullptr, "MainMenu", "MainMenu", 1}}},
      {"menu and world selection only",
       {{nullptr, "MainMenu", "MainMenu", 1},
        {"PlayBtn", "Selections", "MainMenu", 1},
        {"BackScene", "MainMenu", "MainMenu", 1}}},
      {"through level selection and back",
       {{nullptr, "MainMenu", "MainMenu", 1},
        {"PlayBtn", "Selections", "MainMenu", 1},
        {"World1Btn", "SubSelection", "OtherScene", 1},
        {"BackScene", "Selections", "OtherScene", 1},
        {"BackScene", "MainMenu", "MainMenu", 2},
        {"PlayBtn", "Selections", "MainMenu", 2},
        {"BackScene", "MainMenu", "MainMenu", 2}}},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // Each path must begin like a fresh run. The path before ends with "MainMenu" stored, and with
    // that left in place the first step would not ask, giving 0 requests instead of 1.
    LoadingScene::PreviousScene.reset();
    log_.lines.clear();
    for (const Step& step : path.steps) {
      SCOPED_TRACE(step.scene);
      if (!step.button) {
        OpenFile(step.scene);
        // Go runs this first frame itself; a scene opened directly needs it here.
        engine->Frame();
      } else {
        Go(step.button, step.scene);
      }
      EXPECT_EQ(Previous(), step.previous);
      EXPECT_EQ(InterstitialRequests(), step.interstitials);
    }
  }
}

TEST_F(MenuFlowTest, LevelSelectionMarksOnlyAVisitFromTheMenu) {
  struct Case {
    // Optionals keep "unset" apart from every string, so the first case can require that an unset
    // value stays unset.
    std::optional<std::string> before, after;
  } cases[] = {
      {std::nullopt, std::nullopt}, {"MainMenu", "OtherScene"}, {"OtherScene", "OtherScene"}};
  for (const Case& c : cases) {
    LoadingScene::PreviousScene = c.before;
    OpenFile("SubSelection");
    engine->Frame();
    EXPECT_EQ(LoadingScene::PreviousScene, c.after) << c.before.value_or("(unset)");
  }
}

TEST_F(MenuFlowTest, AnalyticsHearsEachScreenAndButton) {
  OpenFile("MainMenu");
  engine->Frame();
  Go("PlayBtn", "Selections");
  Go("World1Btn", "SubSelection");
  Go("BackScene", "Selections");
  // Stored before world selection opens for the second time, because World2Btn reacts to a tap
  // only if that visit finds the value 1.
  ty::Preferences::SetInt("world2", 1);
  Go("BackScene", "MainMenu");
  Go("PlayBtn", "Selections");
  Go("World2Btn", "SubSelection");
  EXPECT_EQ(Selections::LevelNumber, 2);
  // The whole list is compared, so order and extra events count. The back buttons add no design
  // event: after a "Sub_Selection_Scene_Start 2" the next entry is simply the start of the
  // following screen.
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{
                                   "start MainMenu 0",
                                   "design MainMenu:Play_Button:0",
                                   "start Selection_Scene/Selection_Scene_Start 1",
                                   "design Selection_Scene:World_Level_Number1:1",
                                   "start Sub_Selection_Scene/Sub_Selection_Scene_Start 2",
                                   "start Selection_Scene/Selection_Scene_Start 1",
                                   "start MainMenu 0",
                                   "design MainMenu:Play_Button:0",
                                   "start Selection_Scene/Selection_Scene_Start 1",
                                   "design Selection_Scene:World_Level_Number2:1",
                                   "start Sub_Selection_Scene/Sub_Selection_Scene_Start 2",
                               }));
}

TEST_F(MenuFlowTest, OneMusicObjectLastsAcrossSceneChanges) {
  OpenFile("MainMenu");
  engine->Frame();
  // Kept as a pointer so that the end of the test can tell the same object from an equal-looking
  // replacement.
  BgSoundController* first = BgSoundController::Instance();
  ASSERT_NE(first, nullptr);
  auto* music = first->GetComponent<ty::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->clip(), "music");
  EXPECT_TRUE(music->loop);
  const float startedAt = music->time();

  // Looks through every loaded object, not just those of the current scene, so a second controller
  // would be found wherever it lives.
  auto count = [] {
    int n = 0;
    ty::GameObject::ForEachLoaded(
        [&](ty::GameObject& g) { n += g.GetComponent<BgSoundController>() != nullptr; });
    return n;
  };
  Go("PlayBtn", "Selections");
  EXPECT_EQ(count(), 1);
  Go("World1Btn", "SubSelection");
  Go("BackScene", "Selections");
  Go("BackScene", "MainMenu");
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(BgSoundController::Instance(), first);
  // The same voice went on playing: it was never restarted by a copy.
  EXPECT_TRUE(music->isPlaying());
  // Four trips each spend about a second on the loading bar, so an unbroken voice is more than 3
  // seconds further on.
  EXPECT_GT(music->time(), startedAt + 3);
}

}  // namespace
}  // namespace app::test
