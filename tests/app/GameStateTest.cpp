// Shared run state: the single GameManager and the ForUi flag that follows
// the ad loading panel frame by frame.
#include <gtest/gtest.h>

#include "app/AdsShowBackWorkingStop.h"
#include "app/GameManager.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

// Checks that one GameManager serves the whole run and that a watcher component copies the ad
// panel's visibility into its ForUi flag. The tests switch the panel, run a frame and then read
// the flag, since the watcher updates it only as frames run. The manager outlives scene changes,
// so flags set in one scene are still there in the next.
class GameStateTest : public AppTest {
 protected:
  void OpenWatcher() {
    Open("Watch", [](ty::Scene& s) {
      ty::GameObject* holder = s.CreateObject("AdsHolder");
      ty::GameObject* panel = s.CreateObject("AdPanal", holder);
      panel->SetActive(false);
      holder->AddComponent<AdsShowBackWorkingStop>()->AdsPanal = panel;
    });
    // The builder's locals hide the members of the same name, so these are filled by lookup. The
    // panel is inactive by now, so the search has to reach inactive objects too.
    holder = scene().FindByName("AdsHolder", false);
    panel = scene().FindByName("AdPanal", false);
  }
  ty::GameObject* holder = nullptr;
  ty::GameObject* panel = nullptr;
};

TEST_F(GameStateTest, OneManagerForTheWholeRun) {
  GameManager* first = GameManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_EQ(GameManager::instance, first);
  EXPECT_FALSE(first->CarStp);
  // Scene changes do not touch it.
  first->CarStp = true;
  Open("Other", [](ty::Scene& s) { s.CreateObject("Nothing"); });
  engine->Frame();
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_TRUE(GameManager::Instance()->CarStp);
  first->CarStp = false;
}

TEST_F(GameStateTest, ForUiFollowsThePanelEachFrame) {
  OpenWatcher();
  struct Step {
    bool panelShown, holderShown;
    bool forUi;
    const char* log;
  } steps[] = {
      {false, true, false, "Not ok"},
      {true, true, true, "ok"},
      {false, true, false, "Not ok"},  // shown for one frame only
      {true, true, true, "ok"},
  };
  // Lets Debug lines through to the capture; the level is shared by the process, so it is put back
  // at the end.
  ty::Log::SetLevel(ty::LogLevel::Debug);
  for (const Step& step : steps) {
    panel->SetActive(step.panelShown);
    // Created anew for each step, so it holds only this frame's lines.
    ty::test::LogCapture log;
    engine->Frame();
    EXPECT_EQ(GameManager::Instance()->ForUi, step.forUi) << step.panelShown;
    bool logged = false;
    // Needs the whole text to match: "Not ok" contains "ok", so a substring search would accept
    // the wrong line.
    for (auto& [level, text] : log.lines) logged |= text == step.log;
    EXPECT_TRUE(logged) << step.log;
  }
  ty::Log::SetLevel(ty::LogLevel::Info);
}

TEST_F(GameStateTest, APanelUnderAHiddenParentCountsAsHidden) {
  Open("Nested", [](ty::Scene& s) {
    // The watcher sits outside the overlay, so it keeps running when the overlay is hidden. The
    // panel's own active switch stays on throughout.
    ty::GameObject* watcher = s.CreateObject("Watcher");
    ty::GameObject* parent = s.CreateObject("Overlay");
    ty::GameObject* panel = s.CreateObject("AdPanal", parent);
    watcher->AddComponent<AdsShowBackWorkingStop>()->AdsPanal = panel;
  });
  engine->Frame();
  EXPECT_TRUE(GameManager::Instance()->ForUi);
  scene().FindByName("Overlay", false)->SetActive(false);
  engine->Frame();
  EXPECT_FALSE(GameManager::Instance()->ForUi);
}

TEST_F(GameStateTest, WithoutAWatcherTheFlagKeepsItsLastValue) {
  OpenWatcher();
  panel->SetActive(true);
  engine->Frame();
  ASSERT_TRUE(GameManager::Instance()->ForUi);
  // The watcher goes with its scene, so nothing clears the flag and it stays true.
  Open("Plain", [](ty::Scene& s) { s.CreateObject("Nothing"); });
  engine->RunFrames(3);
  EXPECT_TRUE(GameManager::Instance()->ForUi);
}

}  // namespace
}  // namespace app::test
