// Start-up: becoming the one ad manager, settling consent, initialising the
// networks once and opening "MainMenu" once, 4 s of real time later.
#include "platform/services/Device.h"
#include "tests/ads/AdManagerFixture.h"

namespace {

using namespace ty;
using adstest::AdManagerTest;

// Every way through consent must lead to the menu, with or without ads. A stored consent is enough
// to initialise the networks even offline, though gathering it still fails: that row expects both
// the initialisation and the failure line, and no loaded interstitial.
TEST_F(AdManagerTest, StartUpOpensTheMainMenuOnce4sAfterTheFirstInitialisation) {
  struct Row {
    const char* name;
    const char* geography;
    bool offline;
    const char* stored;  // consent.json from an earlier run, or null
    const char* answer;  // the dialog button tapped, or null
    bool initialised;
    const char* from;  // the log line the 4 s count from
    // Whether the failed gathering wrote 0 under "Consent". The rows without a failure expect the
    // key to be absent.
    bool consentZero;
  };
  const Row rows[] = {
      {"not required", "other", false, nullptr, nullptr, true, "Initialising the ad networks.",
       false},
      {"accepted", "EEA", false, nullptr, "ConsentAccept", true, "Initialising the ad networks.",
       false},
      {"declined", "EEA", false, nullptr, "ConsentDecline", true, "Initialising the ad networks.",
       false},
      {"offline", "EEA", true, nullptr, nullptr, false,
       "Failed to gather consent with error: ", true},
      {"known from before", "EEA", false, "obtained", nullptr, true,
       "Initialising the ad networks.", false},
      {"known, offline", "EEA", true, "obtained", nullptr, true, "Initialising the ad networks.",
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Restart();
    // The counter belongs to the fixture and PreviousScene is static, so neither is reset by
    // making a new engine.
    menuOpens = 0;
    LoadingScene::PreviousScene.reset();
    Set("consent.geography", r.geography);
    Set("net.offline", r.offline ? "1" : "0");
    // Written after Restart, so that it lands in the new engine's data directory, and before the
    // start-up scene opens and consent is settled.
    if (r.stored) StoreConsent(r.stored);
    MobAdsNetwork* m = OpenStartUp();
    ASSERT_EQ(MobAdsNetwork::instance, m);
    if (r.answer) {
      ASSERT_TRUE(RunUntil([] { return GameObject::Find("ConsentDialog") != nullptr; }, 2));
      RunSeconds(1);
      EXPECT_EQ(Count("Initialising the ad networks."), 0) << "nothing starts before the answer";
      ASSERT_TRUE(Tap(r.answer));
    }
    // More than twice the 4 s wait, so a second opening of the menu would have time to show up.
    RunSeconds(9);
    EXPECT_EQ(menuOpens, 1) << "MainMenu opens exactly once";
    EXPECT_EQ(LoadingScene::PreviousScene, std::optional<std::string>("MainMenu"));
    const adstest::LogLine* from = First(r.from);
    ASSERT_TRUE(from);
    // Allows two and a half frames at 60 per second, about 0.04 s, since the menu can open only on
    // a frame.
    EXPECT_NEAR(menuOpenedAt - from->realTime, 4.0, 2.5 / 60);
    EXPECT_EQ(m->adsInitialized(), r.initialised);
    EXPECT_EQ(Count("Initialising the ad networks."), r.initialised ? 1 : 0);
    EXPECT_EQ(Count("Interstitial ad1 loaded with response : "),
              r.initialised && !r.offline ? 1 : 0);
    // The default of -1 tells a key that was not written from a stored 0.
    EXPECT_EQ(Preferences::GetInt("Consent", -1), r.consentZero ? 0 : -1);
    if (r.consentZero) {
      EXPECT_EQ(CountPrefix("Failed to gather consent with error: Consent information could not be "
                            "updated: no internet connection."),
                1);
    } else {
      EXPECT_EQ(Count("Ad network consent updated."), 1);
    }
    EXPECT_EQ(MobAdsNetwork::instance, m) << "the ad manager survives the scene change";
  }
}

TEST_F(AdManagerTest, InitialisationRequestsEveryFormatInOrderAfterTheCompletion) {
  OpenReady();
  // Filled in the order of the log, not of the prefix list below, so a line that comes too early
  // or twice makes the comparison fail.
  std::vector<std::string> order;
  for (auto& l : lines)
    for (const char* p :
         {"Initialising the ad networks.", "Interstitial ad1 loaded", "Interstitial ad2 loaded",
          "Interstitial ad3 loaded", "Rewarded ad loaded", "Loading the app open ad.",
          "App open ad loaded", "Video ads initialization complete.",
          "Video ad loaded: Interstitial_Android", "Video ad loaded: Rewarded_Android"})
      if (l.text.rfind(p, 0) == 0) order.push_back(p);
  // Primary answers come 0.5 s after their requests, in request order; the
  // video network answers its initialisation after 0.3 s and its loads 0.3 s later.
  EXPECT_EQ(order, (std::vector<std::string>{
                       "Initialising the ad networks.", "Loading the app open ad.",
                       "Video ads initialization complete.", "Interstitial ad1 loaded",
                       "Interstitial ad2 loaded", "Interstitial ad3 loaded", "Rewarded ad loaded",
                       "App open ad loaded", "Video ad loaded: Interstitial_Android",
                       "Video ad loaded: Rewarded_Android"}));
  MobAdsNetwork* m = MobAdsNetwork::instance;
  EXPECT_TRUE(m->bannerView && m->bannerView->IsVisible());
  EXPECT_TRUE(m->customBannerView && m->customBannerView->IsVisible())
      << "the medium rectangle shows itself once loaded";
  EXPECT_TRUE(m->interstitial1 && m->interstitial2 && m->interstitial3);
  EXPECT_TRUE(m->rewardedAd && m->appOpenAd);
  // Slot 3 answered last and with success.
  EXPECT_TRUE(m->isAdLoad);
  EXPECT_TRUE(m->isRewardedAdLoaded);
  EXPECT_EQ(m->_gameId, "1234567");
  EXPECT_TRUE(ads::Primary().raiseEventsOnMainThread());
  EXPECT_TRUE(ads::Video().isInitialized());
}

// The newcomer must neither take over instance nor start the networks or the menu wait again. The
// first one lives on across the scene change, so it is the one whose timer opens the menu.
TEST_F(AdManagerTest, ASecondAdManagerDestroysItselfAndTheFirstKeepsServing) {
  MobAdsNetwork* first = OpenStartUp();
  RunSeconds(1);
  OpenStartUp({}, "AdsStartUpAgain");
  // Only compared as a pointer; the object is gone soon after, so it must not be used.
  MobAdsNetwork* second = made;
  ASSERT_NE(second, first);
  EXPECT_EQ(MobAdsNetwork::instance, first);
  engine->Frame();
  EXPECT_EQ(MobAdsNetwork::instance, first);
  EXPECT_EQ(GameObject::FindObjectsOfType<MobAdsNetwork>().size(), 1u);
  RunSeconds(8);
  EXPECT_EQ(menuOpens, 1);
  EXPECT_EQ(Count("Initialising the ad networks."), 1);

  // Destroying the remaining manager must also take its banner along, since the banner would
  // otherwise stay over later scenes.
  GameObject::Destroy(first->gameObject());
  engine->RunFrames(2);
  EXPECT_EQ(MobAdsNetwork::instance, nullptr) << "instance reads null once its object is gone";
  EXPECT_FALSE(GameObject::Find("AdBanner")) << "a gone ad manager leaves no banner behind";
}

// Without a controller nobody reports consent, so the networks stay uninitialised, but the child
// must not be stuck in the start-up scene. 5 s leaves a second beyond the usual 4 s wait.
TEST_F(AdManagerTest, WithoutAConsentControllerTheMenuStillOpens) {
  OpenStartUp([](MobAdsNetwork& m) { m._consentController.reset(); });
  RunSeconds(5);
  EXPECT_EQ(menuOpens, 1);
  EXPECT_FALSE(MobAdsNetwork::instance->adsInitialized());
  EXPECT_EQ(CountPrefix("MobAdsNetwork: no consent controller is set"), 1);
}

// No time runs between opening the scene and the call, so RateUs depends on neither consent nor
// initialised networks, just on the PackageName set by the fixture.
TEST_F(AdManagerTest, RateUsOpensTheStorePageOfThePackage) {
  OpenStartUp();
  MobAdsNetwork::instance->RateUs();
  EXPECT_EQ(Device::LastOpenedURL(), "market://details?id=com.truckyard.kids");
}

}  // namespace
