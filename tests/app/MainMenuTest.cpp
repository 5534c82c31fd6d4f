// The main menu with the game's scene file: its first frame, the exit
// prompt that the back key opens, the privacy box, and the store links.
#include <gtest/gtest.h>

#include "ads/AdsConsentController.h"
#include "app/ExitPopUp.h"
#include "app/MainMenu.h"
#include "app/PrivacyPolicy.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Screen.h"
#include "platform/ads/Consent.h"
#include "platform/ads/ConsentDialog.h"
#include "platform/services/Device.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

// Drives the main menu through back-key holds and taps, then checks what is visible, logged, sent
// to analytics or opened as a link. OpenMenu loads the scene and runs one frame, so each check
// sees the state after the menu has started. Where only later lines matter, the log capture is
// created after OpenMenu. The exit prompt and the privacy box meet in the static
// MainMenu::ExitIsOk, which the tests read while the box opens and closes.
class MainMenuTest : public AppTest {
 protected:
  void OpenMenu() {
    OpenFile("MainMenu");
    engine->Frame();
  }
  // Hidden and absent objects both give false, so a false result alone does not show that the
  // object exists.
  bool Shown(const std::string& name) {
    ty::GameObject* g = scene().FindByName(name, false);
    return g && g->activeInHierarchy();
  }
  // Counts lines equal to the whole text, not lines containing it; each comparison adds 0 or 1.
  int Count(const ty::test::LogCapture& log, const std::string& text) {
    int n = 0;
    for (auto& [level, line] : log.lines) n += line == text;
    return n;
  }
  // The prompt and the two menu buttons are opposites, so one flag checks both directions. This
  // holds only while the prompt still has its references to Play and Rate.
  void ExpectPromptOpen(bool open) {
    EXPECT_EQ(Shown("ExitPopBg"), open);
    EXPECT_EQ(Shown("BlackTexture"), open);
    EXPECT_EQ(Shown("PlayBtn"), !open);
    EXPECT_EQ(Shown("RateBtn"), !open);
  }
};

TEST_F(MainMenuTest, TheFirstFrameSetsUpTheMenu) {
  // The capture has to exist before the menu opens, because the feed error is logged during
  // opening or the first frame.
  ty::test::LogCapture log;
  OpenMenu();
  EXPECT_EQ(engine->screen().sleepTimeout(), ty::SleepTimeout::NeverSleep);
  EXPECT_FALSE(Shown("PrivacyBox"));
  EXPECT_FALSE(Shown("ExitPopBg"));
  EXPECT_EQ(LoadingScene::PreviousScene, "MainMenu");
  EXPECT_TRUE(MainMenu::ExitIsOk);
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"start MainMenu 0"}));
  // No icon feed in this build: one error, and every later step still ran.
  int feedErrors = 0;
  for (auto& [level, line] : log.lines)
    feedErrors += line.find("ServerIconAD") != std::string::npos;
  EXPECT_EQ(feedErrors, 1);
  EXPECT_FALSE(ty::GameObject::FindObjectOfType<MainMenu>()->IconCanvas);
}

TEST_F(MainMenuTest, TheBackKeyOpensTheExitPromptOnce) {
  OpenMenu();
  // Starting the capture here makes the counts below cover the key presses alone.
  ty::test::LogCapture log;
  HoldBackKey(10);
  EXPECT_EQ(Count(log, "Exit Button Pressed"), 1);
  ExpectPromptOpen(true);
  // Pressing again while it is open leaves it open.
  HoldBackKey(2);
  EXPECT_EQ(Count(log, "Exit Button Pressed"), 1);
  ExpectPromptOpen(true);

  ASSERT_TRUE(Tap("NoButton"));
  ExpectPromptOpen(false);
  auto* clicks = ty::GameObject::Find("MenuManager")->GetComponent<ty::AudioSource>();
  EXPECT_TRUE(clicks->isPlaying());
  EXPECT_FALSE(engine->quitRequested());

  // A fresh press after No opens the prompt again. The capture spans the whole test, so the total
  // becomes 2, not 1.
  HoldBackKey(1);
  ExpectPromptOpen(true);
  EXPECT_EQ(Count(log, "Exit Button Pressed"), 2);
  ASSERT_TRUE(Tap("YesButton"));
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MainMenuTest, ThePromptWorksWithoutThePlayAndRateButtons) {
  OpenMenu();
  auto* prompt = ty::GameObject::FindObjectOfType<ExitPopUp>();
  // With both references cleared, opening and closing the prompt must each get by without them.
  prompt->playOfMainPage.reset();
  prompt->rateOfMainPage.reset();
  HoldBackKey(1);
  EXPECT_TRUE(Shown("ExitPopBg"));
  // Nothing hides Play now, so it stays visible behind the open prompt; ExpectPromptOpen would not
  // fit here.
  EXPECT_TRUE(Shown("PlayBtn"));
  ASSERT_TRUE(Tap("NoButton"));
  EXPECT_FALSE(Shown("ExitPopBg"));
  EXPECT_FALSE(Shown("BlackTexture"));
}

TEST_F(MainMenuTest, TheBackKeyDoesNothingWhileThePrivacyBoxIsOpen) {
  OpenMenu();
  ty::test::LogCapture log;
  ASSERT_TRUE(Tap("PrivacyBtn"));
  EXPECT_TRUE(Shown("PrivacyBox"));
  EXPECT_FALSE(MainMenu::ExitIsOk);
  HoldBackKey(5);
  ExpectPromptOpen(false);
  EXPECT_EQ(Count(log, "Exit Button Pressed"), 0);

  ASSERT_TRUE(Tap("PrivacyOkay"));
  EXPECT_FALSE(Shown("PrivacyBox"));
  EXPECT_TRUE(MainMenu::ExitIsOk);
  // The same key that was ignored above now works, which shows that the open box was what held it
  // back.
  HoldBackKey(1);
  ExpectPromptOpen(true);
}

TEST_F(MainMenuTest, ThePrivacyBoxReopensTheConsentChoice) {
  // The start-up scene's consent controller lives on across scenes.
  ty::GameObject* ads = ty::GameObject::Create("AdsManager");
  // This must come before OpenMenu, since changing scenes would otherwise destroy the controller
  // together with its object.
  ty::GameObject::DontDestroyOnLoad(ads);
  ads->AddComponent<AdsConsentController>();
  engine->settings().Set("consent.geography", "EEA");
  OpenMenu();
  ASSERT_TRUE(Tap("PrivacyBtn"));
  ASSERT_TRUE(Tap("ConsentBtn"));
  // The dialog need not appear in the frame of the tap, so the test waits for it within a limit.
  ASSERT_TRUE(engine->RunUntil([] { return ty::ads::ConsentDialogView::Showing() != nullptr; }, 2));
  ASSERT_TRUE(Tap("ConsentDecline"));
  // Declining counts as an obtained answer too: the status says that a choice was made, and
  // personalizedAds says which one.
  EXPECT_EQ(ty::ads::Consent().status(), ty::ads::ConsentStatus::Obtained);
  EXPECT_FALSE(ty::ads::Consent().personalizedAds());
  EXPECT_TRUE(Shown("PrivacyBox")) << "back in the privacy box";
}

TEST_F(MainMenuTest, ThePopupsCoverTheMenuButtons) {
  OpenMenu();
  ASSERT_TRUE(Tap("PrivacyBtn"));
  // The privacy box's dark layer takes the press meant for Play.
  ty::Rect play;
  ASSERT_TRUE(engine->ui().ScreenRectOf(ty::GameObject::Find("PlayBtn"), play));
  // The press goes in at Play's centre on the screen, so whatever lies on top at that point
  // receives it. Press and release get separate frames, and the scene name then shows whether Play
  // reacted.
  engine->input().InjectPointerDown(0, play.Center());
  engine->Frame();
  engine->input().InjectPointerUp(0);
  engine->RunFrames(2);
  EXPECT_EQ(SceneName(), "MainMenu");
}

TEST_F(MainMenuTest, TheRateLinkIsTheStorePageOfThisGame) {
  struct Case {
    const char* storeId;
    const char* url;
  } cases[] = {
      {nullptr, "market://details?id=com.truckyard.kids"},
      {"org.example.trucks", "market://details?id=org.example.trucks"},
  };
  for (const Case& c : cases) {
    // The null case must stay first: it checks the default id, and a store id set by an earlier
    // case would still be in the settings.
    if (c.storeId) engine->settings().Set("app.storeId", c.storeId);
    OpenMenu();
    ty::test::LogCapture log;
    ASSERT_TRUE(Tap("RateBtn"));
    EXPECT_EQ(ty::Device::LastOpenedURL(), c.url);
    EXPECT_EQ(SceneName(), "MainMenu");
  }
}

TEST_F(MainMenuTest, MoreOnlyWritesItsLine) {
  OpenMenu();
  // Clearing the record first makes the zero count below speak for this tap alone.
  ty::Device::ForgetOpenedURLs();
  ty::test::LogCapture log;
  ASSERT_TRUE(Tap("MoreBtn"));
  EXPECT_EQ(Count(log, "More Button"), 1);
  EXPECT_EQ(ty::Device::OpenedURLCount(), 0);
  EXPECT_EQ(SceneName(), "MainMenu");
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"start MainMenu 0"}));
}

TEST_F(MainMenuTest, PlayGoesToWorldSelectionThroughTheLoadingScreen) {
  OpenMenu();
  // Opening the menu has already stored "MainMenu" here. Overwriting it means the value checked
  // below can only come from the Play tap.
  LoadingScene::PreviousScene = "OtherScene";
  ASSERT_TRUE(Tap("PlayBtn"));
  EXPECT_EQ(SceneName(), "LoadingScene");
  EXPECT_EQ(LoadingScene::SceneName, "Selections");
  EXPECT_EQ(LoadingScene::PreviousScene, "MainMenu");
  ASSERT_TRUE(RunUntilScene("Selections", 2));
  // World selection needs its first frame before its start event is in the list.
  engine->Frame();
  EXPECT_EQ(AnalyticsEvents(),
            (std::vector<std::string>{"start MainMenu 0", "design MainMenu:Play_Button:0",
                                      "start Selection_Scene/Selection_Scene_Start 1"}));
}

}  // namespace
}  // namespace app::test
