// Interstitials: the decision to show, the loading panel, the three slots
// and their texts, and the video network as the fallback.
#include "tests/ads/AdManagerFixture.h"

namespace {

using namespace ty;
using adstest::AdManagerTest;

// Each row sets the network, the sources, the old isAdLoad and the scene before, then checks the
// decision at once and the outcome after the delay. Coming from "MainMenu" stops the panel and the
// ad but not the update of isAdLoad. Being offline turns isAdLoad false even where it was true
// before.
TEST_F(AdManagerTest, ShowInterstitialDecidesByReachabilitySourcesAndThePreviousScene) {
  enum class After { None, Primary, Video, Nothing };
  struct Row {
    const char* name;
    // priorLoad is the value isAdLoad has before the call. With no source ready it decides alone:
    // true still brings up the panel and the delay, false ends the matter at once.
    bool online, primary, video, priorLoad;
    std::optional<std::string> previous;
    bool load, panel, delayed;
    After after;
  };
  const Row rows[] = {
      {"offline", false, true, true, true, std::nullopt, false, false, false, After::None},
      {"primary ready", true, true, false, false, std::nullopt, true, true, true, After::Primary},
      {"only video", true, false, true, false, std::nullopt, true, true, true, After::Video},
      {"nothing, earlier load kept", true, false, false, true, std::nullopt, true, true, true,
       After::Nothing},
      {"nothing at all", true, false, false, false, std::nullopt, false, false, false, After::None},
      {"from the main menu", true, true, false, false, "MainMenu", true, false, false, After::None},
      {"offline from the main menu", false, true, false, true, "MainMenu", false, false, false,
       After::None},
      {"other scene before", true, true, true, false, "OtherScene", true, true, true,
       After::Primary},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Restart();
    Set("ads.fill", r.primary ? "always" : "never");
    Set("video.fill", "always");
    MobAdsNetwork* m = OpenReady([&](MobAdsNetwork& a) {
      if (!r.video) a.videoNetworkIdAndroid = "";
    });
    ASSERT_EQ(ads::Video().isInitialized(), r.video);
    // Changed after start-up, so the offline rows have their ads loaded already and are held back
    // by reachability alone.
    Set("net.offline", r.online ? "0" : "1");
    // Overwrites what the answers at start-up left in the flag, so the row decides its starting
    // value.
    m->isAdLoad = r.priorLoad;
    LoadingScene::PreviousScene = r.previous;
    // Rows without fill have failed once at start-up already; the later check looks for exactly
    // one more.
    const int slot1Failures = CountPrefix("interstitial ad1 failed to load");

    m->ShowInterstitial();
    EXPECT_EQ(m->isAdLoad, r.load);
    EXPECT_EQ(PanelShown(), r.panel);
    EXPECT_EQ(m->IsInvoking("DelayForAd"), r.delayed);
    EXPECT_FALSE(Overlay());

    // 1.9 s and then 0.2 s put one look on each side of the 2 s delay.
    RunSeconds(1.9);
    EXPECT_FALSE(Overlay()) << "the ad waits 2 s behind its panel";
    RunSeconds(0.2);
    switch (r.after) {
      case After::None:
        EXPECT_FALSE(Overlay());
        break;
      case After::Primary:
        ASSERT_TRUE(Overlay());
        EXPECT_TRUE(PanelShown()) << "the panel stays up until the ad closes";
        EXPECT_TRUE(m->isAdRunning);
        EXPECT_EQ(Count("Interstitial opened."), 1);
        CloseOverlay();
        EXPECT_FALSE(PanelShown());
        EXPECT_TRUE(m->isAdClosed);
        EXPECT_FALSE(m->isAdRunning);
        EXPECT_FALSE(m->isAdLoad);
        break;
      case After::Video:
        ASSERT_TRUE(Overlay());
        EXPECT_TRUE(m->isAdClosed) << "set before the video network is asked";
        EXPECT_TRUE(m->isAdRunning);
        EXPECT_TRUE(PanelShown());
        CloseOverlay();
        EXPECT_FALSE(PanelShown());
        EXPECT_FALSE(m->isAdRunning);
        RunSeconds(0.5);
        EXPECT_TRUE(ads::Video().IsReady("Interstitial_Android")) << "loaded again after the show";
        break;
      // The flag promised an ad that no source can deliver. After the delay the panel must still
      // come down and the flag be cleared, or the player would be left behind the panel.
      case After::Nothing:
        EXPECT_FALSE(Overlay());
        EXPECT_FALSE(PanelShown());
        EXPECT_FALSE(m->isAdLoad);
        RunSeconds(0.6);
        EXPECT_EQ(CountPrefix("interstitial ad1 failed to load"), slot1Failures + 1)
            << "every slot is asked again";
        break;
    }
  }
}

// The ad is loaded and the panel is up before the show fails, so no closing event will come to
// take the panel away; the failure itself has to do it.
TEST_F(AdManagerTest, APrimaryInterstitialThatFailsToOpenTakesThePanelDown) {
  MobAdsNetwork* m = OpenReady();
  Set("ads.failShow", "1");
  m->ShowInterstitial();
  ASSERT_TRUE(PanelShown());
  RunSeconds(2.1);
  EXPECT_FALSE(Overlay());
  EXPECT_FALSE(PanelShown()) << "otherwise the level's work would stay stopped";
  EXPECT_FALSE(m->isAdRunning);
  EXPECT_EQ(Count("Interstitial failed with error : Code: 7, Message: The ad could not be shown., "
                  "Domain: house"),
            1);
}

TEST_F(AdManagerTest, EachSlotWritesItsOwnTexts) {
  struct Row {
    int slot;
    const char* loaded;
    const char* failed;
    const char* closed;
  };
  const Row rows[] = {
      {1, "Interstitial ad1 loaded with response : ",
       "interstitial ad1 failed to load an ad with error : ",
       "Interstitial ad1 full screen content closed."},
      {2, "Interstitial ad2 loaded with response : ",
       "interstitial ad2 failed to load an ad with error : ",
       "Interstitial ad2 full screen content closed."},
      {3, "Interstitial ad3 loaded with response : ",
       "interstitial ad3 failed to load an ad with error : ",
       "Interstitial ad3 full screen content closed."},
  };
  MobAdsNetwork* m = OpenReady();
  for (const Row& r : rows)
    EXPECT_EQ(Count(r.loaded), 1) << "the text ends with its blank: " << r.slot;

  // Shows take the slots in order; closing one asks again for that slot only.
  for (const Row& r : rows) {
    // Round 1 uses slot 1. Its replacement fails, so round 2 finds slot 1 empty and moves on to
    // slot 2, and round 3 to slot 3. Clearing the log at the end of a round keeps an earlier
    // slot's failure out of the next count.
    SCOPED_TRACE(r.slot);
    // A scene remembered as "MainMenu" would hold the interstitial back.
    LoadingScene::PreviousScene.reset();
    Set("ads.fill", "never");  // the closed slot's replacement does not come
    m->ShowInterstitial();
    RunSeconds(2.1);
    ASSERT_TRUE(Overlay());
    CloseOverlay();
    EXPECT_EQ(Count(r.closed), 1);
    RunSeconds(0.6);
    for (const Row& other : rows)
      EXPECT_EQ(Count(std::string(other.failed) + "Code: 3, Message: No fill., Domain: house"),
                other.slot == r.slot ? 1 : 0);
    lines.clear();
  }
}

// Each answer overwrites isAdLoad, and the slots answer in order. With slot 1 broken, the good
// answer of slot 3 comes last and leaves true; with slot 3 broken the flag ends false although
// slots 1 and 2 hold ads. It therefore does not mean "some interstitial is loaded".
TEST_F(AdManagerTest, TheLastSlotToAnswerSetsIsAdLoad) {
  struct Row {
    int brokenSlot;
    bool load;
  };
  for (Row r : {Row{1, true}, Row{3, false}}) {
    SCOPED_TRACE(r.brokenSlot);
    Restart();
    MobAdsNetwork* m = OpenReady([&](MobAdsNetwork& a) {
      (r.brokenSlot == 1 ? a.interstitialUnitId1 : a.interstitialUnitId3) = "";
    });
    EXPECT_EQ(m->isAdLoad, r.load);
    EXPECT_EQ(Count("interstitial ad" + std::to_string(r.brokenSlot) +
                    " failed to load an ad with error : Code: 1, Message: Invalid ad unit id., "
                    "Domain: house"),
              1);
  }
}

// Two failures at different times: a show fails once the 2 s delay is over, a load fails 0.3 s
// after its request, while the delay still runs. The panel is looked at 0.1 s before and 0.1 s
// after panelGone, so at 2.0 and 2.2 s, or at 0.3 and 0.5 s.
TEST_F(AdManagerTest, VideoInterstitialFailuresTakeThePanelDown) {
  struct Row {
    const char* name;
    bool failShow;     // else the placement's next load finds nothing
    double panelGone;  // seconds after ShowInterstitial
  };
  for (Row r : {Row{"fails to show", true, 2.1}, Row{"fails to load", false, 0.4}}) {
    SCOPED_TRACE(r.name);
    Restart();
    Set("ads.fill", "never");
    Set("video.fill", "always");
    MobAdsNetwork* m = OpenReady();
    ASSERT_TRUE(ads::Video().IsReady("Interstitial_Android"));
    Set("video.failShow", r.failShow ? "1" : "0");
    // Raised by hand, so the false expected at the end must have been written on the way to the
    // failure.
    m->isAdLoad = true;
    m->ShowInterstitial();
    ASSERT_TRUE(PanelShown());
    if (!r.failShow) {
      // The placement was ready from start-up; turning the fill off and loading again makes it
      // fail behind the open panel.
      Set("video.fill", "never");
      m->LoadVideoInterstitial();
    }
    RunSeconds(r.panelGone - 0.1);
    EXPECT_TRUE(PanelShown());
    RunSeconds(0.2);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(m->isAdLoad);
    EXPECT_FALSE(m->isAdRunning);
    EXPECT_FALSE(Overlay());
  }
}

}  // namespace
