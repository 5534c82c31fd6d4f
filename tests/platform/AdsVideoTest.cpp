// The video network's house stand-in: initialisation, placements and the
// listener callbacks.
#include "platform/ads/AdOverlay.h"
#include "platform/ads/VideoAds.h"
#include "tests/ads/AdsTestSupport.h"

namespace {

using namespace ty;
using namespace ty::ads;

// Writes every callback as one line.
class Recorder : public VideoInitListener, public VideoLoadListener, public VideoShowListener {
 public:
  std::vector<std::string> heard;
  void OnInitializationComplete() override { heard.push_back("init complete"); }
  void OnInitializationFailed(VideoInitError e, const std::string&) override {
    heard.push_back(std::string("init failed ") + VideoInitErrorName(e));
  }
  void OnVideoAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
  void OnVideoAdFailedToLoad(const std::string& p, VideoLoadError e, const std::string&) override {
    heard.push_back("load failed " + p + " " + VideoLoadErrorName(e));
  }
  void OnVideoAdShowFailure(const std::string& p, VideoShowError e, const std::string&) override {
    heard.push_back("show failed " + p + " " + VideoShowErrorName(e));
  }
  void OnVideoAdShowStart(const std::string& p) override { heard.push_back("start " + p); }
  void OnVideoAdShowClick(const std::string& p) override { heard.push_back("click " + p); }
  void OnVideoAdShowComplete(const std::string& p, VideoCompletionState s) override {
    heard.push_back("complete " + p + " " + VideoCompletionStateName(s));
  }
};

// Each test starts with an empty scene and its own recorder. Answers take 0.3 s here, so the 0.5 s
// that InitNow and LoadNow run is enough for one to arrive.
class AdsVideoTest : public adstest::AdsTestBase {
 protected:
  void SetUp() override {
    AdsTestBase::SetUp();
    OpenEmpty();
  }
  void Defaults() override {
    AdsTestBase::Defaults();
    Set("video.latency", "0.3");
  }
  void InitNow() {
    // Clearing the recording at the end lets a test compare just what comes after initialisation.
    // A failed ASSERT in here leaves this helper only, and the calling test goes on.
    Video().Initialize("1234567", true, recorder);
    RunSeconds(0.5);
    ASSERT_TRUE(Video().isInitialized());
    recorder->heard.clear();
  }
  void LoadNow(const std::string& placement) {
    // The outcome is not checked here: a load that succeeds and one that fails both end up in
    // heard, and the caller compares the line it expects.
    Video().Load(placement, recorder);
    RunSeconds(0.5);
  }
  // Held by shared_ptr so that a test can drop it in the middle of a load and see whether anyone
  // else still holds it.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AdsVideoTest, InitialisationNeedsSupportAGameIdAndInternet) {
  struct Row {
    const char* gameId;
    bool offline, supported;
    const char* heard;
  };
  const Row rows[] = {
      {"1234567", false, true, "init complete"},
      {"", false, true, "init failed INVALID_ARGUMENT"},
      {"1234567", true, true, "init failed NO_CONNECTION"},
      {"1234567", false, false, "init failed INTERNAL_ERROR"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.heard);
    // The first row leaves the network initialised and the later rows expect isInitialized() to be
    // false, so every row begins with a restart and a new empty scene. The recorder outlives the
    // restart and has to be cleared by hand.
    Restart();
    OpenEmpty();
    recorder->heard.clear();
    Set("net.offline", r.offline ? "1" : "0");
    Set("video.supported", r.supported ? "1" : "0");
    EXPECT_EQ(Video().isSupported(), r.supported);
    Video().Initialize(r.gameId, true, recorder);
    // The two waits stand on either side of the 0.3 s latency: nothing may be heard at 0.25 s, and
    // the answer must be there at 0.35 s. Failures keep to the same delay as success.
    RunSeconds(0.25);
    EXPECT_TRUE(recorder->heard.empty()) << "answers after the latency";
    RunSeconds(0.1);
    EXPECT_EQ(recorder->heard, std::vector<std::string>{r.heard});
    const bool ok = std::string(r.heard) == "init complete";
    EXPECT_EQ(Video().isInitialized(), ok);
    if (ok) {
      EXPECT_TRUE(Video().testMode());
    }
  }
}

TEST_F(AdsVideoTest, LoadsNeedInitialisationAndFollowTheFill) {
  // Nothing is initialised yet. A single frame is run before the check, so this refusal must come
  // without waiting out the load latency.
  Video().Load("Interstitial_Android", recorder);
  engine->Frame();
  EXPECT_EQ(recorder->heard,
            std::vector<std::string>{"load failed Interstitial_Android NOT_INITIALIZED"});
  InitNow();
  struct Row {
    const char* fill;
    bool offline;
    const char* heard;
  };
  const Row rows[] = {
      {"always", false, "loaded Interstitial_Android"},
      {"never", false, "load failed Interstitial_Android NO_FILL"},
      {"always", true, "load failed Interstitial_Android NO_CONNECTION"},
  };
  for (const Row& r : rows) {
    recorder->heard.clear();
    // Settings stay in force from row to row, so both are written every time. The third row has a
    // fill of "always" and still fails, which shows that being offline outweighs the fill.
    Set("video.fill", r.fill);
    Set("net.offline", r.offline ? "1" : "0");
    LoadNow("Interstitial_Android");
    EXPECT_EQ(recorder->heard, std::vector<std::string>{r.heard});
  }
  // The video network follows ads.fill unless it has its own setting.
  recorder->heard.clear();
  Set("video.fill", "");
  // The last row left the network offline. Without this reset the load would report NO_CONNECTION
  // and say nothing about the fill.
  Set("net.offline", "0");
  Set("ads.fill", "never");
  LoadNow("Rewarded_Android");
  EXPECT_EQ(recorder->heard, std::vector<std::string>{"load failed Rewarded_Android NO_FILL"});
}

TEST_F(AdsVideoTest, ShowingAPlacementReportsStartClickAndCompletion) {
  InitNow();
  struct Row {
    const char* placement;
    // Seconds between the click on the ad and the tap on its close button. Closing at 3.2 s
    // completes an interstitial but skips a rewarded ad, which does complete when closed at 5.5 s.
    double closeAfter;
    const char* state;
  };
  const Row rows[] = {
      {"Interstitial_Android", 3.2, "COMPLETED"},
      {"Rewarded_Android", 3.2, "SKIPPED"},
      {"Rewarded_Android", 5.5, "COMPLETED"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.placement) + " " + r.state);
    LoadNow(r.placement);
    ASSERT_TRUE(Video().IsReady(r.placement));
    recorder->heard.clear();
    Video().Show(r.placement, recorder);
    ASSERT_TRUE(AdOverlayView::Showing());
    // Show uses the loaded placement up at once, while the ad is still open. That is why every row
    // loads again, even though Rewarded_Android appears twice.
    EXPECT_FALSE(Video().IsReady(r.placement));
    // The countdown object belongs to rewarded ads alone, so the interstitial row must not find
    // one.
    EXPECT_EQ(GameObject::Find("AdTimer") != nullptr,
              std::string(r.placement) == "Rewarded_Android");
    engine->Frame();
    ASSERT_TRUE(Tap("HouseAd"));
    RunSeconds(r.closeAfter);
    ASSERT_TRUE(Tap("AdClose"));
    engine->Frame();
    const std::string p = r.placement;
    // The whole list is compared, so a repeated, missing or misplaced callback fails as well as a
    // wrong completion state.
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"start " + p, "click " + p,
                                                         "complete " + p + " " + r.state}));
    EXPECT_FALSE(AdOverlayView::Showing());
  }
}

TEST_F(AdsVideoTest, ShowFailuresNameTheirCause) {
  Video().Show("Rewarded_Android", recorder);
  engine->Frame();
  InitNow();
  // Initialised, but nothing is loaded: this gives the NOT_READY line. It heads the expected list
  // because InitNow has just cleared whatever was heard before it.
  Video().Show("Rewarded_Android", recorder);
  engine->Frame();
  LoadNow("Rewarded_Android");
  // Both placements are loaded before the forced failure, so the interstitial is still ready to be
  // shown once the rewarded one has been used up.
  LoadNow("Interstitial_Android");
  Set("video.failShow", "1");
  Video().Show("Rewarded_Android", recorder);
  engine->Frame();
  EXPECT_FALSE(Video().IsReady("Rewarded_Android")) << "a failed show uses the placement up";
  Set("video.failShow", "0");
  // This ad is left open on purpose. A load still succeeds behind it, so the next show has a ready
  // placement and can fail only because another ad is on screen.
  Video().Show("Interstitial_Android", recorder);
  LoadNow("Rewarded_Android");
  Video().Show("Rewarded_Android", recorder);
  engine->Frame();
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{
                                 "show failed Rewarded_Android NOT_READY",
                                 "loaded Rewarded_Android",
                                 "loaded Interstitial_Android",
                                 "show failed Rewarded_Android VIDEO_PLAYER_ERROR",
                                 "start Interstitial_Android",
                                 "loaded Rewarded_Android",
                                 "show failed Rewarded_Android ALREADY_SHOWING",
                             }));
}

TEST_F(AdsVideoTest, AListenerThatHasGoneHearsNothing) {
  InitNow();
  Video().Load("Rewarded_Android", recorder);
  // A weak pointer sees whether the recorder still exists without keeping it alive itself.
  std::weak_ptr<Recorder> watch = recorder;
  // Drops the test's own reference while the load is under way. The load must still finish and
  // leave the placement ready, with nobody to tell and no reference to the recorder left over.
  recorder.reset();
  RunSeconds(0.5);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(Video().IsReady("Rewarded_Android"));
}

}  // namespace
