// The primary network's house stand-in: the main-thread dispatcher, loads by
// the fill settings, full-screen overlays with their events, and banners.
#include <thread>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdsRuntime.h"
#include "platform/ads/PrimaryAds.h"
#include "platform/services/Device.h"
#include "platform/services/ParentalGate.h"
#include "tests/ads/AdsTestSupport.h"

namespace {

using namespace ty;
using namespace ty::ads;

// The loading helpers hide the delay before an answer, and Watch() turns an ad's events into a
// list of words, so tests can compare both which events came and in which order.
class AdsPrimaryTest : public adstest::AdsTestBase {
 protected:
  void SetUp() override {
    AdsTestBase::SetUp();
    OpenScene("AdsEmpty", [](Scene& s) { s.CreateObject("Ground"); });
  }

  // What a load's callback delivered. The flag is needed because an empty ad and an empty error
  // also describe a load that hasn't been answered yet.
  template <class Ad>
  struct Loaded {
    std::shared_ptr<Ad> ad;
    std::optional<AdError> error;
    bool answered = false;
  };
  std::shared_ptr<Loaded<InterstitialAd>> LoadInterstitial(const std::string& unit = "unit/1") {
    // The callback runs after this function has returned, so the result is shared between the
    // caller and the callback and lives as long as either needs it.
    auto out = std::make_shared<Loaded<InterstitialAd>>();
    Primary().LoadInterstitial(unit, {},
                               [out](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
                                 out->ad = std::move(ad);
                                 out->error = e;
                                 out->answered = true;
                               });
    return out;
  }
  // Runs frames until the load is answered. It returns null if no ad came, with the failure
  // already recorded, so it needs settings under which loads fill.
  std::shared_ptr<InterstitialAd> ReadyInterstitial() {
    auto l = LoadInterstitial();
    EXPECT_TRUE(RunUntil([&] { return l->answered; }));
    EXPECT_TRUE(l->ad) << (l->error ? l->error->ToString() : "");
    return l->ad;
  }
  // Records every event of a full-screen ad, in order.
  std::vector<std::string> Watch(FullScreenAd& ad) {
    // The handlers write to the fixture's list, and that is the one to read later: the returned
    // copy is made before any event and is empty. Watching a second ad clears the list but leaves
    // the first ad's handlers in place.
    events.clear();
    ad.opened.Add([this] { events.push_back("opened"); });
    ad.impression.Add([this] { events.push_back("impression"); });
    ad.paid.Add([this](const AdValue& v) { events.push_back("paid " + v.currencyCode); });
    ad.clicked.Add([this] { events.push_back("clicked"); });
    ad.closed.Add([this] { events.push_back("closed"); });
    ad.failedToShow.Add([this](const AdError& e) {
      events.push_back("failed " + std::to_string(static_cast<int>(e.code)));
    });
    return events;
  }
  std::vector<std::string> events;
};

TEST_F(AdsPrimaryTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInTheNextFrame) {
  // The runtime is fetched on the main thread first, so it exists before the worker posts to it.
  AdsRuntime::Get();
  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  int runs = 0;
  std::thread worker([&] {
    MainThreadDispatcher::Post([&] {
      ranOn = std::this_thread::get_id();
      ++runs;
    });
  });
  // Joining makes sure the work is posted before the checks start. A count of 0 then proves that
  // posting only queues it, and there is no race on the count.
  worker.join();
  EXPECT_EQ(runs, 0);
  engine->Frame();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, mainThread);
  // Another frame must not run the work again: an entry leaves the queue once it is done.
  engine->Frame();
  EXPECT_EQ(runs, 1);
}

TEST_F(AdsPrimaryTest, InitialisationCompletesOnAWorkerThreadBeforeTheNextFrameEnds) {
  // A default id stands for no thread, so comparing with it afterwards tells whether the callback
  // ran at all.
  std::thread::id completedOn;
  size_t adapters = 0;
  EXPECT_FALSE(Primary().IsInitialized());
  Primary().Initialize([&](const InitializationStatus& s) {
    completedOn = std::this_thread::get_id();
    adapters = s.adapters.size();
  });
  engine->Frame();  // joins the worker
  EXPECT_NE(completedOn, std::thread::id());
  EXPECT_NE(completedOn, std::this_thread::get_id());
  EXPECT_EQ(adapters, 1u);
  EXPECT_TRUE(Primary().IsInitialized());
}

// Every kind of ad goes through the same row, since all four should follow the same rules. Being
// offline wins over the fill: with never and no network the error is NetworkError, not NoFill.
TEST_F(AdsPrimaryTest, LoadsAnswerAfterTheLatencyByFillAndReachability) {
  struct Row {
    const char* fill;
    bool offline;
    const char* unit;
    std::optional<AdErrorCode> error;  // none: an ad
  };
  const Row rows[] = {
      {"always", false, "unit/1", std::nullopt},
      {"1", false, "unit/1", std::nullopt},
      {"never", false, "unit/1", AdErrorCode::NoFill},
      {"0", false, "unit/1", AdErrorCode::NoFill},
      {"always", true, "unit/1", AdErrorCode::NetworkError},
      {"never", true, "unit/1", AdErrorCode::NetworkError},
      {"always", false, "", AdErrorCode::InvalidRequest},
      {"sometimes", false, "unit/1", std::nullopt},  // unreadable: fills, with an error line
  };
  Set("ads.latency", "0.5");
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.fill) + (r.offline ? " offline" : "") + " unit '" + r.unit + "'");
    Set("ads.fill", r.fill);
    Set("net.offline", r.offline ? "1" : "0");
    auto inter = LoadInterstitial(r.unit);
    std::shared_ptr<RewardedAd> rewarded;
    std::shared_ptr<AppOpenAd> appOpen;
    std::optional<AdError> rewardedError, appOpenError;
    int answers = 0;
    Primary().LoadRewarded(r.unit, {},
                           [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
                             rewarded = ad, rewardedError = e, ++answers;
                           });
    Primary().LoadAppOpen(r.unit, {}, [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> e) {
      appOpen = ad, appOpenError = e, ++answers;
    });
    auto banner = Primary().CreateBanner(r.unit, AdSize::Banner(), AdPosition::Bottom);
    // A banner reports through events instead of a callback, so these two variables play the part
    // that the results above play for the other kinds.
    std::optional<AdError> bannerError;
    bool bannerLoaded = false;
    banner->loaded.Add([&] { bannerLoaded = true; });
    banner->loadFailed.Add([&](const AdError& e) { bannerError = e; });
    banner->LoadAd({});

    // The latency is 0.5 s, so nothing may be answered after 0.4 s and everything must be after
    // 0.6 s.
    RunSeconds(0.4);
    EXPECT_FALSE(inter->answered);
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(bannerLoaded || bannerError);
    RunSeconds(0.2);
    ASSERT_TRUE(inter->answered);
    ASSERT_EQ(answers, 2);
    if (r.error) {
      EXPECT_FALSE(inter->ad);
      EXPECT_FALSE(rewarded);
      EXPECT_FALSE(appOpen);
      for (auto* e : {&inter->error, &rewardedError, &appOpenError, &bannerError}) {
        ASSERT_TRUE(e->has_value());
        EXPECT_EQ((*e)->code, *r.error);
      }
      EXPECT_FALSE(bannerLoaded);
    } else {
      EXPECT_TRUE(inter->ad && inter->ad->CanShow());
      EXPECT_TRUE(rewarded && rewarded->CanShow());
      EXPECT_TRUE(appOpen && appOpen->CanShow());
      EXPECT_TRUE(bannerLoaded && banner->IsVisible());
      EXPECT_FALSE(inter->error || rewardedError || appOpenError || bannerError);
    }
    // Taken away so that the next row starts without a banner on the screen.
    banner->Destroy();
  }
  // The row with the unreadable fill makes four loads, yet the error line appears once, so it is
  // not repeated for each load.
  EXPECT_EQ(CountPrefix("ads.fill: expected always, never or a probability"), 1);

  // Ads switched off: nothing fills, whatever the fill says.
  Set("ads.fill", "always");
  Set("net.offline", "0");
  // Reported as NoFill, so callers need no separate case for ads that are switched off.
  Set("ads.enabled", "0");
  auto off = LoadInterstitial();
  RunSeconds(0.6);
  ASSERT_TRUE(off->answered && off->error);
  EXPECT_EQ(off->error->code, AdErrorCode::NoFill);
}

// Builds a string with one character per load, 1 for an ad and 0 for none, so that whole runs can
// be compared at once.
TEST_F(AdsPrimaryTest, ProbabilityFillRepeatsForOneSeedAndVariesAcrossSeeds) {
  auto pattern = [&](const char* seed) {
    // A new engine for every pattern, so the random sequence starts from the seed and not from
    // where the last run left it.
    Restart();
    OpenScene("AdsEmpty", [](Scene& s) { s.CreateObject("Ground"); });
    Set("ads.fill", "0.5");
    Set("ads.seed", seed);
    // Without latency two frames are enough for all forty answers; a question mark in the string
    // would mark one that is missing.
    Set("ads.latency", "0");
    std::vector<std::shared_ptr<Loaded<InterstitialAd>>> loads;
    for (int i = 0; i < 40; ++i) loads.push_back(LoadInterstitial());
    engine->RunFrames(2);
    std::string out;
    for (auto& l : loads) out += !l->answered ? '?' : l->ad ? '1' : '0';
    return out;
  };
  const std::string a = pattern("7"), b = pattern("7"), c = pattern("8");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.find('?'), std::string::npos);
  const auto filled = std::count(a.begin(), a.end(), '1');
  // At a probability of 0.5 about 20 of 40 fill, with a deviation of about 3.2. The bounds lie
  // more than four deviations away and only catch a fill that is nearly constant.
  EXPECT_GT(filled, 5);
  EXPECT_LT(filled, 35);
}

// Follows one ad from showing to closing: the order of its events, the time the close button
// appears, a click, and a second show that is refused.
TEST_F(AdsPrimaryTest, InterstitialOverlayRaisesItsEventsAndShowsCloseAfterTheDelay) {
  auto ad = ReadyInterstitial();
  ASSERT_TRUE(ad);
  Watch(*ad);
  ad->Show();
  AdOverlayView* view = AdOverlayView::Showing();
  ASSERT_TRUE(view);
  auto* canvas = view->GetComponent<Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_TRUE(canvas->modal);
  EXPECT_TRUE(events.empty()) << "events come in a later frame";
  // The ad is used up as soon as Show is called, before its events arrive.
  EXPECT_FALSE(ad->CanShow());
  engine->Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid USD"}));

  EXPECT_FALSE(GameObject::Find("AdClose"));
  // One frame and 2.8 s are still short of the 3 s delay; the further 0.3 s pass it.
  RunSeconds(2.8);
  EXPECT_FALSE(GameObject::Find("AdClose"));
  RunSeconds(0.3);
  EXPECT_TRUE(GameObject::Find("AdClose")) << "the close button shows after 3 s";
  EXPECT_FALSE(GameObject::Find("AdTimer")) << "only rewarded ads count down";

  events.clear();
  // Other opened addresses may already be counted, so the check below looks at the difference.
  const int opened = Device::OpenedURLCount();
  ASSERT_TRUE(Tap("HouseAd"));
  engine->Frame();
  EXPECT_EQ(events, std::vector<std::string>{"clicked"});
  EXPECT_EQ(Device::OpenedURLCount(), opened + 1) << "past the gate (off here)";
  EXPECT_EQ(Device::LastOpenedURL(), "market://details?id=com.truckyard.fishpond")
      << "a house ad leads to the advertised game's page";

  ASSERT_TRUE(Tap("AdClose"));
  engine->Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"clicked", "closed"}));
  EXPECT_FALSE(AdOverlayView::Showing());
  EXPECT_FALSE(GameObject::Find("AdOverlay"));

  // An ad can be shown once: showing it again raises only the failure event and opens nothing.
  events.clear();
  ad->Show();
  engine->Frame();
  EXPECT_EQ(events,
            std::vector<std::string>{"failed " + std::to_string(int(AdErrorCode::AlreadyShown))});
  EXPECT_FALSE(AdOverlayView::Showing());
}

TEST_F(AdsPrimaryTest, OverlayTakesEveryPressAndATapOnThePictureIsAClick) {
  int underneath = 0;
  OpenUnderlay(5, underneath);
  const Vec2 centre{640, 360};
  // A tap before the ad opens proves that something at this point really takes presses; without it
  // the unchanged count later would say nothing.
  TapAt(centre);
  ASSERT_EQ(underneath, 1);

  auto ad = ReadyInterstitial();
  Watch(*ad);
  ad->Show();
  engine->Frame();
  // Drops the events from opening, so the list holds only what the tap causes.
  events.clear();
  TapAt(centre);
  EXPECT_EQ(underneath, 1) << "nothing under a full-screen ad takes a press";
  EXPECT_EQ(events, std::vector<std::string>{"clicked"});
}

TEST_F(AdsPrimaryTest, AClickThroughAddressWaitsForTheParentalGate) {
  Set("gate.enabled", "1");
  Device::ForgetOpenedURLs();
  int clicks = 0;
  // The overlay is opened directly with its own options, without loading an ad, so address and
  // click handler are known to the test.
  OverlayOptions o;
  o.clickUrl = "https://example.org/truckyard";
  o.onClicked = [&] { ++clicks; };
  AdOverlayView* view = AdOverlayView::Open(o);
  ASSERT_TRUE(view);
  view->Click();
  EXPECT_EQ(clicks, 0) << "a click counts only once the gate is passed";
  EXPECT_TRUE(ParentalGate::Showing());
  EXPECT_EQ(Device::OpenedURLCount(), 0) << "nothing opens before an adult passes the gate";
  // Asks what lies topmost at the screen's centre and climbs to its root object, because the hit
  // itself is some child of the gate's canvas.
  GameObject* hit = engine->ui().Raycast({640, 360});
  while (hit && hit->parent()) hit = hit->parent();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "ParentalGate") << "the gate takes presses above the ad";
  ParentalGate::Cancel();
  engine->Frame();
  EXPECT_EQ(Device::OpenedURLCount(), 0);
  EXPECT_EQ(clicks, 0);

  // After a cancelled gate the ad can be clicked again, and typing the right answer then opens the
  // address and counts the click once.
  view->Click();
  for (char c : ParentalGate::Answer()) ASSERT_TRUE(Tap(std::string("GateKey") + c));
  EXPECT_EQ(Device::LastOpenedURL(), "https://example.org/truckyard");
  EXPECT_EQ(clicks, 1);
}

TEST_F(AdsPrimaryTest, EveryFullScreenAdIsMarkedAndClosesFromTheSameCorner) {
  const OverlayKind kinds[] = {OverlayKind::Interstitial, OverlayKind::Rewarded,
                               OverlayKind::AppOpen};
  for (OverlayKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    OverlayOptions o;
    o.kind = kind;
    // Without a delay the close button is there in the first frame, so the corner can be checked
    // without waiting.
    o.closeDelay = 0;
    AdOverlayView* view = AdOverlayView::Open(o);
    ASSERT_TRUE(view);
    engine->Frame();
    GameObject* badge = GameObject::Find("AdBadgeText");
    ASSERT_TRUE(badge) << "every house ad carries an Ad mark";
    EXPECT_EQ(badge->GetComponent<Text>()->text, "Ad");
    Rect close;
    ASSERT_TRUE(engine->ui().ScreenRectOf(GameObject::Find("AdClose"), close));
    // Means beyond x 1024 and y 504 on a 1280 by 720 screen. Since y counts from the bottom, that
    // is the upper right corner.
    EXPECT_GT(close.x, 1280 * 0.8f);
    EXPECT_GT(close.y, 720 * 0.7f);
    // The overlay has to be gone before the next kind opens, because two full-screen ads can't
    // show at once.
    view->Close();
    engine->Frame();
  }
}

// Closing at 3.5 s falls between the close button's appearance and the end of the 5 s countdown,
// and must earn nothing; at 6 s the countdown is over.
TEST_F(AdsPrimaryTest, RewardedCountdownGrantsTheRewardOnlyWhenItEnds) {
  struct Row {
    double closeAt;
    bool rewarded;
  };
  for (Row r : {Row{3.5, false}, Row{6.0, true}}) {
    SCOPED_TRACE("closed at " + std::to_string(r.closeAt));
    std::shared_ptr<RewardedAd> ad;
    Primary().LoadRewarded("unit/r", {},
                           [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
    ASSERT_TRUE(RunUntil([&] { return ad != nullptr; }));
    int rewards = 0;
    bool closed = false;
    ad->closed.Add([&] { closed = true; });
    // Taken before Show, so the time to close is measured from the moment the ad opens, including
    // the frames run for the checks in between.
    const double shownAt = Time::realtimeSinceStartup;
    ad->Show([&](const Reward& reward) {
      ++rewards;
      EXPECT_GT(reward.amount, 0);
    });
    engine->Frame();
    // Gives a dash when there is no timer, so a missing one fails the comparison instead of
    // reading through a null pointer.
    auto timerText = [] {
      GameObject* g = GameObject::Find("AdTimerText");
      return g ? g->GetComponent<Text>()->text : std::string("-");
    };
    EXPECT_EQ(timerText(), "5");
    RunSeconds(1.05);
    // The seconds left are rounded up: shortly after opening, just under 5 reads 5, and after a
    // little more than a second, just under 4 reads 4.
    EXPECT_EQ(timerText(), "4");
    RunUntil([&] { return Time::realtimeSinceStartup - shownAt >= r.closeAt; });
    // The gift replaces the timer when the countdown ends, so exactly one of the two is there at
    // either closing time.
    EXPECT_EQ(GameObject::Find("AdGift") != nullptr, r.rewarded);
    EXPECT_EQ(GameObject::Find("AdTimer") == nullptr, r.rewarded);
    ASSERT_TRUE(Tap("AdClose"));
    // The reward and the closed event may come a little after the tap; a full second also gives an
    // unearned reward time to show up.
    RunSeconds(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(rewards, r.rewarded ? 1 : 0);
  }
}

TEST_F(AdsPrimaryTest, ShowsFailWithoutAnOverlayWhenSetToFailOrWhileAnotherAdShows) {
  // Both ads are loaded before the failure setting is switched on: the setting concerns showing,
  // and loading is not what is tested here.
  auto first = ReadyInterstitial();
  auto second = ReadyInterstitial();
  Set("ads.failShow", "1");
  Watch(*first);
  first->Show();
  EXPECT_FALSE(AdOverlayView::Showing());
  engine->Frame();
  EXPECT_EQ(events,
            std::vector<std::string>{"failed " + std::to_string(int(AdErrorCode::ShowFailed))});
  // A show that failed uses the ad up as well, so a caller needs to load a new one.
  EXPECT_FALSE(first->CanShow());

  Set("ads.failShow", "0");
  second->Show();
  // Loading still works while another ad is on the screen; only showing is refused.
  auto third = ReadyInterstitial();
  ASSERT_TRUE(AdOverlayView::Showing());
  Watch(*third);
  third->Show();
  engine->Frame();
  EXPECT_EQ(events, std::vector<std::string>{"failed " +
                                             std::to_string(int(AdErrorCode::AnotherAdShowing))});
}

TEST_F(AdsPrimaryTest, BannersSitAtTheirPositionWithTheirSize) {
  // 1280x720: 0.667 pixels per reference unit; 2.5 units per dp.
  const float px = 720.0f / 1080.0f * kReferenceUnitsPerDp;
  struct Row {
    AdPosition position;
    // Shares of the free space: 0 keeps the strip at the left or bottom edge, 0.5 centres it, and
    // 1 puts it at the right or top edge.
    float ax, ay;  // which edge or centre of the screen the strip keeps to
  };
  const Row rows[] = {
      {AdPosition::Top, 0.5f, 1},       {AdPosition::Bottom, 0.5f, 0},
      {AdPosition::TopLeft, 0, 1},      {AdPosition::TopRight, 1, 1},
      {AdPosition::BottomLeft, 0, 0},   {AdPosition::BottomRight, 1, 0},
      {AdPosition::Center, 0.5f, 0.5f},
  };
  const AdSize sizes[] = {AdSize::Banner(), AdSize::MediumRectangle(), AdSize::SmartBanner()};
  for (const AdSize& size : sizes) {
    for (const Row& r : rows) {
      SCOPED_TRACE("size " + std::to_string(size.widthDp) + "x" + std::to_string(size.heightDp) +
                   " position " + std::to_string(int(r.position)));
      GameObject* canvas = CreateBannerCanvas(size, r.position, [] {});
      canvas->SetActive(true);
      const char* strip =
          size.kind == AdSize::Kind::MediumRectangle ? "MediumRectangleAd" : "BannerAd";
      Rect got = ScreenRect(strip);
      // Full-width sizes ignore their dp width and take the screen's 1280 pixels. No free space is
      // left then, so x is 0 at every position.
      const float w = size.fullWidth() ? 1280.0f : static_cast<float>(size.widthDp) * px;
      const float h = static_cast<float>(size.heightDp) * px;
      EXPECT_NEAR(got.w, w, 0.5f);
      EXPECT_NEAR(got.h, h, 0.5f);
      EXPECT_NEAR(got.x, (1280.0f - w) * r.ax, 0.5f);
      EXPECT_NEAR(got.y, (720.0f - h) * r.ay, 0.5f);
      GameObject::Destroy(canvas);
      // Destroying takes effect with the frame. Without it the next canvas would share the screen
      // with one whose strip may have the same name, and the lookup could find the old one.
      engine->Frame();
    }
  }
}

// Taps beside the strip reach the game, taps on it count as ad clicks and go no further, and once
// the banner is hidden its place belongs to the game again.
TEST_F(AdsPrimaryTest, BannerLeavesTheGameUsableAroundItsStrip) {
  int underneath = 0;
  OpenUnderlay(0, underneath);
  auto banner = Primary().CreateBanner("unit/b", AdSize::Banner(), AdPosition::Bottom);
  int clicks = 0, impressions = 0;
  banner->clicked.Add([&] { ++clicks; });
  banner->impression.Add([&] { ++impressions; });
  banner->LoadAd({});
  ASSERT_TRUE(RunUntil([&] { return banner->IsVisible(); }));
  // Kept from the time the banner is visible, because the same spot is tapped again after it is
  // hidden.
  const Rect strip = ScreenRect("BannerAd");
  TapAt({640, 500});
  EXPECT_EQ(underneath, 1);
  EXPECT_EQ(clicks, 0);
  TapAt(strip.Center());
  EXPECT_EQ(underneath, 1);
  EXPECT_EQ(clicks, 1);

  banner->Hide();
  EXPECT_FALSE(GameObject::Find("AdBanner"));
  TapAt(strip.Center());
  EXPECT_EQ(underneath, 2);
  // Showing it again reuses the loaded ad, so the impression must not be counted a second time.
  banner->Show();
  EXPECT_TRUE(GameObject::Find("AdBanner"));
  engine->Frame();
  EXPECT_EQ(impressions, 1) << "one impression per loaded banner";
  banner->Destroy();
  engine->Frame();
  EXPECT_FALSE(GameObject::Find("AdBanner"));
  EXPECT_FALSE(banner->IsVisible());
}

TEST_F(AdsPrimaryTest, BannerWithoutFillAsksAgainLater) {
  Set("ads.fill", "never");
  Set("ads.bannerRetry", "2");
  auto banner = Primary().CreateBanner("unit/b", AdSize::SmartBanner(), AdPosition::Top);
  int failures = 0;
  banner->loadFailed.Add([&](const AdError&) { ++failures; });
  // Hidden before loading: the later successful load must respect that and not bring the strip up
  // by itself.
  banner->Hide();
  banner->LoadAd({});
  RunSeconds(1);
  EXPECT_EQ(failures, 1);
  Set("ads.fill", "always");
  // The new attempt comes 2 s after the failure without another LoadAd call. After 3.6 s in all,
  // both the wait and the second load are over.
  RunSeconds(2.6);
  EXPECT_TRUE(banner->IsLoaded());
  EXPECT_FALSE(banner->IsVisible()) << "a hidden banner stays hidden when it loads";
  EXPECT_FALSE(GameObject::Find("AdBanner"));
  banner->Show();
  EXPECT_TRUE(GameObject::Find("AdBanner"));
}

}  // namespace
