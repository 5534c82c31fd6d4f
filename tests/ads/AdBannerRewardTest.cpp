// Banner wishes against banner views, rewarded ads on either network, and
// app-open ads on resume.
#include "tests/ads/AdManagerFixture.h"

namespace {

using namespace ty;
using adstest::AdManagerTest;

// Looks in the persistent scene as well, because objects that outlive a scene change are not in
// the active one. Each match adds 1 (the bool converts to int); an object already marked for
// destruction is left out although it still exists until the destroy is carried out.
int CountObjects(Engine& e, const std::string& name) {
  int n = 0;
  auto count = [&](GameObject& g) { n += g.name == name && !g.IsPendingDestroy(); };
  e.activeScene().ForEach(count);
  e.persistentScene().ForEach(count);
  return n;
}

// Consent waits for its dialog, so nothing requests a banner by itself.
class AdBannerTest : public AdManagerTest {
 protected:
  // The base class sets "other" first, so this line has to come after its Defaults or the consent
  // dialog would not be asked for.
  void Defaults() override {
    AdManagerTest::Defaults();
    Set("consent.geography", "EEA");
  }
  // Consent answers after 0.2 s, so 0.5 s is enough for its dialog to be up. The check for an
  // empty bannerView secures the premise of the tests below: any view they find later comes from
  // their own ShowBanner.
  MobAdsNetwork* Open() {
    MobAdsNetwork* m = OpenStartUp();
    RunSeconds(0.5);
    EXPECT_TRUE(ads::ConsentDialogView::Showing());
    EXPECT_FALSE(m->bannerView);
    return m;
  }
};

// ShowBanner creates the view at once, but its ad arrives 0.5 s later. Hiding in that gap must be
// remembered as a wish, otherwise the arriving ad would put itself on screen. The last ShowBanner
// then works on the loaded view and makes it visible inside the call, without another wait.
TEST_F(AdBannerTest, HideBeforeTheBannerLoadsKeepsItHiddenWhenItArrives) {
  MobAdsNetwork* m = Open();
  m->ShowBanner();
  ASSERT_TRUE(m->bannerView);
  m->HideBanner();
  RunSeconds(0.6);
  EXPECT_TRUE(m->bannerView->IsLoaded());
  EXPECT_FALSE(m->bannerView->IsVisible());
  EXPECT_EQ(m->statusOfBanner, BannerStatus::Hide);
  EXPECT_FALSE(GameObject::Find("AdBanner"));
  m->ShowBanner();
  EXPECT_TRUE(m->bannerView->IsVisible());
  EXPECT_TRUE(GameObject::Find("AdBanner"));
}

// The view counts as taken from the moment of the request, not from the moment its ad is loaded.
// If ShowBanner looked at the loaded state instead, the second call would start another view and
// two banners could end up on screen.
TEST_F(AdBannerTest, ShowingTwiceBeforeTheLoadMakesOneRequest) {
  MobAdsNetwork* m = Open();
  m->ShowBanner();
  auto pending = m->bannerView;
  m->ShowBanner();
  EXPECT_EQ(m->bannerView, pending) << "the pending view is shown, no new request";
  RunSeconds(0.6);
  EXPECT_EQ(CountObjects(*engine, "AdBanner"), 1);
  EXPECT_TRUE(pending->IsVisible());
  EXPECT_EQ(pending->position(), ads::AdPosition::Top);
  EXPECT_EQ(pending->size(), ads::AdSize::Banner());
  EXPECT_EQ(pending->unitId(), "ca-app-pub-3940256099942544/6300978111");

  // Hiding keeps the view and its loaded ad, so showing again needs neither a request nor any
  // waiting.
  m->HideBanner();
  EXPECT_FALSE(pending->IsVisible());
  m->ShowBanner();
  EXPECT_EQ(m->bannerView, pending);
  EXPECT_TRUE(pending->IsVisible());

  // The new scene holds a single object of its own, so a banner found after the change can't have
  // been built by that scene.
  engine->sceneRegistry().Register("AdsOther", [](Scene& s) { s.CreateObject("Other"); });
  SceneManager::LoadScene("AdsOther");
  engine->RunFrames(2);
  EXPECT_TRUE(GameObject::Find("AdBanner")) << "the banner stays over the next scene";
}

// Removing differs from hiding: the view is destroyed and the member emptied, so the next
// ShowBanner has to request a new view and wait for its ad again.
TEST_F(AdBannerTest, ARemovedBannerIsRequestedAnewByTheNextShow) {
  MobAdsNetwork* m = Open();
  m->ShowBanner();
  RunSeconds(0.6);
  // Taken before RemoveBanner empties the member, so the old view can still be asked for its state
  // and compared with its successor.
  auto first = m->bannerView;
  m->RemoveBanner();
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_FALSE(m->bannerView);
  engine->RunFrames(2);
  EXPECT_FALSE(GameObject::Find("AdBanner"));
  m->ShowBanner();
  ASSERT_TRUE(m->bannerView);
  EXPECT_NE(m->bannerView, first);
  RunSeconds(0.6);
  EXPECT_TRUE(GameObject::Find("AdBanner"));
}

// The ordinary banner changes size and place from row to row while the custom one stays a medium
// rectangle in the centre, which shows that the two sets of settings do not leak into each other.
TEST_F(AdBannerTest, SizeAndPositionComeFromTheSettings) {
  struct Row {
    AdSizes type;
    ads::AdPosition position;
    ads::AdSize size;
  };
  const Row rows[] = {
      {AdSizes::Banner, ads::AdPosition::Bottom, ads::AdSize::Banner()},
      {AdSizes::SmartBanner, ads::AdPosition::TopLeft, ads::AdSize::SmartBanner()},
  };
  for (const Row& r : rows) {
    Restart();
    MobAdsNetwork* m = OpenStartUp([&](MobAdsNetwork& a) {
      a._bannerType = r.type;
      a._bannerPosition = r.position;
      a._customBannerPosition = ads::AdPosition::Center;
      a.customBannerUnitId = "unit/mrec";
    });
    // No time runs after the requests: size, position and unit id can be read from a view before
    // its ad has arrived.
    m->ShowBanner();
    m->ShowCustomBanner();
    EXPECT_EQ(m->bannerView->size(), r.size);
    EXPECT_EQ(m->bannerView->position(), r.position);
    EXPECT_EQ(m->customBannerView->size(), ads::AdSize::MediumRectangle());
    EXPECT_EQ(m->customBannerView->position(), ads::AdPosition::Center);
    EXPECT_EQ(m->customBannerView->unitId(), "unit/mrec");
  }
}

// The wish is set before start-up, and the ad loads in both rows; visibility alone depends on the
// wish. The hide and show at the end run from either starting state, so hiding what is already
// hidden must do no harm.
TEST_F(AdManagerTest, TheMediumRectangleFromStartUpShowsItselfUnlessItsWishIsHide) {
  for (BannerStatus wish : {BannerStatus::Show, BannerStatus::Hide}) {
    SCOPED_TRACE(static_cast<int>(wish));
    Restart();
    MobAdsNetwork* m = OpenReady([&](MobAdsNetwork& a) { a.statusOfCustomBanner = wish; });
    ASSERT_TRUE(m->customBannerView && m->customBannerView->IsLoaded());
    EXPECT_EQ(m->customBannerView->IsVisible(), wish == BannerStatus::Show);
    EXPECT_EQ(GameObject::Find("AdMediumRectangle") != nullptr, wish == BannerStatus::Show);
    m->HideCustomBanner();
    EXPECT_FALSE(GameObject::Find("AdMediumRectangle"));
    m->ShowCustomBanner();
    EXPECT_TRUE(GameObject::Find("AdMediumRectangle"));
  }
}

// ---- Rewarded ----------------------------------------------------------------------

struct Outcome {
  // Counters rather than flags, so that an action which runs twice is noticed too.
  int success = 0, fail = 0;
};

// The reward falls due somewhere between the two closing times: closing after 5.3 s has earned it,
// closing after 3.3 s has not. Leaving early is no failure either, so the fail action stays at 0
// in both rows.
TEST_F(AdManagerTest, PrimaryRewardedRunsSuccessOnlyWhenTheRewardIsEarned) {
  struct Row {
    double closeAt;
    int success;
  };
  for (Row r : {Row{5.3, 1}, Row{3.3, 0}}) {
    SCOPED_TRACE(r.closeAt);
    Restart();
    MobAdsNetwork* m = OpenReady();
    ASSERT_TRUE(m->isRewardedAdLoaded);
    Outcome o;
    m->ShowRewardedAd([&] { ++o.success; }, [&] { ++o.fail; });
    ASSERT_TRUE(Overlay());
    // The opening is checked after a frame, which gives the ad's events the chance to arrive.
    engine->Frame();
    EXPECT_TRUE(m->isAdRunning);
    EXPECT_EQ(Count("Rewarded opened."), 1);
    RunSeconds(r.closeAt);
    CloseOverlay();
    EXPECT_EQ(o.success, r.success);
    EXPECT_EQ(o.fail, 0);
    EXPECT_FALSE(m->isAdRunning);
    EXPECT_TRUE(m->isAdClosed);
    EXPECT_EQ(Count("Rewarded ad full screen content closed."), 1);
    EXPECT_TRUE(m->isRewardedAdLoaded) << "until the new load reports";
    EXPECT_FALSE(m->rewardedAd);
    RunSeconds(0.6);
    EXPECT_TRUE(m->rewardedAd && m->rewardedAd->CanShow());
    // One load from start-up and one that closing the ad set off; the 0.6 s before this covers the
    // 0.5 s answer time.
    EXPECT_EQ(Count("Rewarded ad loaded with response : "), 2);
  }
}

// With the primary network finding nothing, the show falls through to the video network. There the
// success action runs once whether the video was left after 3.3 s or watched for 5.5 s, unlike the
// primary path above.
TEST_F(AdManagerTest, SecondaryRewardedRunsSuccessEvenWhenSkipped) {
  struct Row {
    const char* name;
    double closeAt;
  };
  for (Row r : {Row{"skipped", 3.3}, Row{"watched", 5.5}}) {
    SCOPED_TRACE(r.name);
    Restart();
    Set("ads.fill", "never");
    Set("video.fill", "always");
    MobAdsNetwork* m = OpenReady();
    ASSERT_FALSE(m->isRewardedAdLoaded);
    ASSERT_TRUE(ads::Video().IsReady("Rewarded_Android"));
    Outcome o;
    m->ShowRewardedAd([&] { ++o.success; }, [&] { ++o.fail; });
    // Checked before any frame has run, so on this path the flag is set by the show call itself
    // and not by the closing of the ad.
    EXPECT_TRUE(m->isAdClosed);
    ASSERT_TRUE(Overlay());
    engine->Frame();
    EXPECT_TRUE(m->isAdRunning);
    RunSeconds(r.closeAt);
    CloseOverlay();
    EXPECT_EQ(o.success, 1);
    EXPECT_EQ(o.fail, 0);
    EXPECT_FALSE(m->isAdRunning);
    // Just longer than the video network's 0.3 s answer time, counted from the close.
    RunSeconds(0.4);
    EXPECT_TRUE(ads::Video().IsReady("Rewarded_Android")) << "loaded again after the show";
  }
}

// In both rows the primary has no ad and the video network was not initialised, so no source is
// left to wait for. The caller learns this before ShowRewardedAd returns and can give its button
// back at once.
TEST_F(AdManagerTest, WithNoRewardedAdAnywhereFailRunsAtOnce) {
  struct Row {
    const char* name;
    bool offline;
    const char* gameId;
  };
  for (Row r : {Row{"never fill", false, ""}, Row{"offline", true, "1234567"}}) {
    SCOPED_TRACE(r.name);
    Restart();
    Set("ads.fill", "never");
    Set("net.offline", r.offline ? "1" : "0");
    MobAdsNetwork* m = OpenReady([&](MobAdsNetwork& a) { a.videoNetworkIdAndroid = r.gameId; });
    ASSERT_FALSE(ads::Video().isInitialized());
    // Start-up has already logged failures of its own, so the new request is measured against this
    // baseline.
    const int failures = CountPrefix("Rewarded ad failed to load an ad with error : ");
    Outcome o;
    m->ShowRewardedAd([&] { ++o.success; }, [&] { ++o.fail; });
    EXPECT_EQ(o.fail, 1) << "inside the call";
    EXPECT_EQ(o.success, 0);
    EXPECT_FALSE(Overlay());
    RunSeconds(0.6);
    EXPECT_EQ(CountPrefix("Rewarded ad failed to load an ad with error : "), failures + 1)
        << "a new primary rewarded ad is requested";
    // The new request has failed by now as well, yet the fail action has not run a second time.
    EXPECT_EQ(o.fail, 1);
  }
}

// The video path stores the caller's actions and does not clear them after a failure. So one
// ShowRewardedAd call can lead to several fail runs: 1 from the show, 2 after the failed load, 3
// after showing again. Callers must be able to bear the repeats.
TEST_F(AdManagerTest, SecondaryRewardedFailuresRunTheStoredFailAction) {
  Set("ads.fill", "never");
  Set("video.fill", "never");
  MobAdsNetwork* m = OpenReady();
  EXPECT_EQ(Count("Video ad Rewarded_Android failed to load: NO_FILL - No fill for placement "
                  "Rewarded_Android."),
            1)
      << "a failure before any request runs no action";
  // The load at start-up failed before anyone had asked for a reward, so there is no action stored
  // yet.
  EXPECT_FALSE(m->failAction);

  Outcome o;
  m->ShowRewardedAd([&] { ++o.success; }, [&] { ++o.fail; });  // not ready: the show fails
  engine->Frame();
  EXPECT_EQ(o.fail, 1);
  m->LoadVideoRewarded();
  RunSeconds(0.4);
  EXPECT_EQ(o.fail, 2) << "the stored action runs again on a failed load";
  EXPECT_EQ(o.success, 0);

  m->ShowVideoRewarded();  // the stored actions again
  engine->Frame();
  EXPECT_EQ(o.fail, 3);
}

// Closing uses up the loaded ad, and its replacement needs 0.5 s. The second call falls into that
// gap, which also shows that leaving out both actions is allowed when an ad shows and when none
// can.
TEST_F(AdManagerTest, ShowRewardedWithoutActionsReloadsWhenNothingIsReady) {
  MobAdsNetwork* m = OpenReady();
  m->ShowRewardedAd();
  ASSERT_TRUE(Overlay());
  CloseOverlay();
  EXPECT_FALSE(m->rewardedAd);
  m->ShowRewardedAd();  // nothing ready: a request and nothing else
  EXPECT_FALSE(Overlay());
  RunSeconds(0.6);
  EXPECT_TRUE(m->rewardedAd && m->rewardedAd->CanShow());
}

// ---- App-open on resume --------------------------------------------------------------

TEST_F(AdManagerTest, ResumeShowsTheAppOpenAdButNotRightAfterAFullScreenAd) {
  // App-open ads are off unless asked for here, as the "not required" row of the next test shows.
  MobAdsNetwork* m = OpenReady([](MobAdsNetwork& a) { a.AppOpenRequired = true; });
  // One trip to the background and back. The frame at the end lets the ad's events arrive before
  // they are counted.
  auto resume = [&] {
    engine->SetPaused(true);
    engine->SetPaused(false);
    engine->Frame();
  };
  m->ShowInterstitial();
  RunSeconds(2.1);
  CloseOverlay();
  ASSERT_TRUE(m->isAdClosed);

  // isAdClosed works as a one-time pass: the closed interstitial raised it, this resume spends it
  // and shows nothing, and the next resume finds it down and shows the ad. Without it, closing a
  // full-screen ad could lead straight into another one.
  resume();
  EXPECT_FALSE(Overlay()) << "the first resume after a closed ad shows none";
  EXPECT_FALSE(m->isAdClosed);
  resume();
  ASSERT_TRUE(Overlay());
  EXPECT_EQ(Count("Showing app open ad."), 1);
  EXPECT_TRUE(m->isAppOpenRunning);
  EXPECT_EQ(Count("App open ad full screen content opened."), 1);
  EXPECT_EQ(Count("App open ad recorded an impression."), 1);
  EXPECT_EQ(Count("App open ad paid 0 USD."), 1);
  resume();
  EXPECT_EQ(Count("Showing app open ad."), 1) << "not while one is on screen";

  ASSERT_TRUE(Tap("HouseAd"));
  engine->Frame();
  EXPECT_EQ(Count("App open ad was clicked."), 1);
  RunSeconds(3);
  CloseOverlay();
  EXPECT_FALSE(m->isAppOpenRunning);
  EXPECT_EQ(Count("App open ad full screen content closed."), 1);
  // The first of the two was the request at start-up.
  EXPECT_EQ(Count("Loading the app open ad."), 2) << "a fresh ad for the next resume";
  EXPECT_FALSE(m->isAdClosed) << "an app-open ad does not count as a closed full-screen ad";
  // The fresh ad needs 0.5 s; a resume before that would find none ready.
  RunSeconds(0.6);
  resume();
  EXPECT_EQ(Count("Showing app open ad."), 2);
}

TEST_F(AdManagerTest, ResumeShowsNothingWhenNotWantedOrWhileAnAdRuns) {
  struct Row {
    const char* name;
    bool required, adRunning, fill;
    const char* line;  // expected once, or null for nothing
  };
  const Row rows[] = {
      {"not required", false, false, true, nullptr},
      {"an ad is running", true, true, true, nullptr},
      {"nothing loaded", true, false, false, "App open ad is not ready yet."},
      {"ready", true, false, true, "Showing app open ad."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Restart();
    Set("ads.fill", r.fill ? "always" : "never");
    MobAdsNetwork* m = OpenReady([&](MobAdsNetwork& a) { a.AppOpenRequired = r.required; });
    // Set by hand after start-up, so the ad is loaded and the flag alone holds it back.
    m->isAdRunning = r.adRunning;
    engine->SetPaused(true);
    // Looked at between pausing and resuming, because afterwards a line written too early could no
    // longer be told from a proper one.
    EXPECT_EQ(Count("Showing app open ad.") + Count("App open ad is not ready yet."), 0)
        << "pausing never shows one";
    engine->SetPaused(false);
    // The test for null must stand first: building a std::string from a null pointer is undefined.
    EXPECT_EQ(Count("Showing app open ad."),
              r.line && std::string(r.line) == "Showing app open ad." ? 1 : 0);
    EXPECT_EQ(Count("App open ad is not ready yet."),
              r.line && std::string(r.line) == "App open ad is not ready yet." ? 1 : 0);
    // The one failure in the row without fill stems from the load at start-up; no time has passed
    // since the resume for another request to answer.
    EXPECT_EQ(
        CountPrefix("app open ad failed to load an ad with error : Code: 3, Message: No fill."),
        r.fill ? 0 : 1);
  }
}

}  // namespace
