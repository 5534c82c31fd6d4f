/*
 * Implements the house video network, which reports to listeners instead of handing out ad
 * objects. Initialize must succeed before Load, and Load must fill a placement before Show can
 * open it in the AdOverlayView shared with the primary network. A ready flag for each placement
 * links these steps: a filled load sets it and a show uses it up. Listeners are held weakly and
 * told through Tell on the main thread, so one that has gone misses its message without harm to
 * the network.
 */
#include "platform/ads/VideoAds.h"

#include <map>

#include "engine/core/Engine.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdsRuntime.h"
#include "platform/ads/HouseSettings.h"
#include "platform/services/Device.h"

namespace ty::ads {

const char* VideoInitErrorName(VideoInitError e) {
  switch (e) {
    case VideoInitError::Unknown:
      return "UNKNOWN";
    case VideoInitError::InternalError:
      return "INTERNAL_ERROR";
    case VideoInitError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case VideoInitError::NoConnection:
      return "NO_CONNECTION";
  }
  // Reached only by a value outside the enum, such as one made by a cast.
  return "UNKNOWN";
}

const char* VideoLoadErrorName(VideoLoadError e) {
  switch (e) {
    case VideoLoadError::Unknown:
      return "UNKNOWN";
    case VideoLoadError::NotInitialized:
      return "NOT_INITIALIZED";
    case VideoLoadError::InternalError:
      return "INTERNAL_ERROR";
    case VideoLoadError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case VideoLoadError::NoFill:
      return "NO_FILL";
    case VideoLoadError::NoConnection:
      return "NO_CONNECTION";
  }
  return "UNKNOWN";
}

const char* VideoShowErrorName(VideoShowError e) {
  switch (e) {
    case VideoShowError::NotInitialized:
      return "NOT_INITIALIZED";
    case VideoShowError::NotReady:
      return "NOT_READY";
    case VideoShowError::VideoPlayerError:
      return "VIDEO_PLAYER_ERROR";
    case VideoShowError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case VideoShowError::NoConnection:
      return "NO_CONNECTION";
    case VideoShowError::AlreadyShowing:
      return "ALREADY_SHOWING";
    case VideoShowError::InternalError:
      return "INTERNAL_ERROR";
  }
  // The enum cases above include no unknown error, so an unexpected value is named as an internal
  // one.
  return "INTERNAL_ERROR";
}

const char* VideoCompletionStateName(VideoCompletionState s) {
  switch (s) {
    case VideoCompletionState::Skipped:
      return "SKIPPED";
    case VideoCompletionState::Completed:
      return "COMPLETED";
    case VideoCompletionState::Unknown:
      return "UNKNOWN";
  }
  return "UNKNOWN";
}

namespace {

std::shared_ptr<VideoAdNetwork> gInstalled;

// Posts one message for a listener to the main thread. fn runs after the caller has returned, so
// it must own what it uses; a waiting message does not keep the listener alive.
template <class L, class Fn>
void Tell(const std::weak_ptr<L>& listener, Fn fn) {
  MainThreadDispatcher::Post([listener, fn] {
    if (auto l = listener.lock()) fn(*l);
  });
}

bool IsRewardedPlacement(const std::string& id) {
  // Searching backwards from position 0 can match only at the start: "Rewarded_Home" counts,
  // "Home_Rewarded" and "rewarded" do not.
  return id.rfind("Rewarded", 0) == 0;
}

class HouseVideo : public VideoAdNetwork {
 public:
  bool isInitialized() const override { return initialized_; }
  bool isSupported() const override {
    return Engine::Get().settings().GetBool("video.supported", true);
  }
  bool testMode() const override { return testMode_; }

  void Initialize(const std::string& gameId, bool testMode,
                  std::weak_ptr<VideoInitListener> listener) override {
    // The checks run after the delay, so the settings and the connection count as they are then,
    // not as they were at the call.
    AdsRuntime::Get().After(House::Latency("video"), [this, gameId, testMode, listener] {
      // message is passed on as a bare pointer and read later on the main thread, so only string
      // literals may be given here.
      auto fail = [&](VideoInitError e, const char* message) {
        Tell(listener,
             [e, message](VideoInitListener& l) { l.OnInitializationFailed(e, message); });
      };
      if (!isSupported())
        return fail(VideoInitError::InternalError, "Video ads are not supported here.");
      if (gameId.empty()) return fail(VideoInitError::InvalidArgument, "The game id is empty.");
      if (!Device::InternetReachable())
        return fail(VideoInitError::NoConnection, "No internet connection.");
      // The failures above leave this flag alone, so a failed second attempt does not undo an
      // earlier success.
      initialized_ = true;
      testMode_ = testMode;
      Tell(listener, [](VideoInitListener& l) { l.OnInitializationComplete(); });
    });
  }

  void Load(const std::string& placementId, std::weak_ptr<VideoLoadListener> listener) override {
    // Captures by value, unlike the fail in Show, because the delayed task below keeps a copy and
    // calls it after Load has returned.
    auto fail = [placementId, listener](VideoLoadError e, std::string message) {
      Tell(listener, [placementId, e, message](VideoLoadListener& l) {
        l.OnVideoAdFailedToLoad(placementId, e, message);
      });
    };
    // This refusal and the next skip the delay and leave the ready flag of the placement
    // unchanged.
    if (!initialized_)
      return fail(VideoLoadError::NotInitialized, "The video network is not initialised.");
    if (placementId.empty())
      return fail(VideoLoadError::InvalidArgument, "The placement id is empty.");
    AdsRuntime::Get().After(House::Latency("video"), [this, placementId, listener, fail] {
      // Decided once and kept, since with a fill probability a second call could draw a different
      // result. The full-screen cap plays no part in loading; Show checks it.
      const House::Fill fill = House::DecideFill("video");
      if (fill != House::Fill::Filled)
        ready_[placementId] = false;  // a failed load drops the old video
      switch (fill) {
        case House::Fill::Offline:
          return fail(VideoLoadError::NoConnection, "No internet connection.");
        case House::Fill::NoFill:
          return fail(VideoLoadError::NoFill, "No fill for placement " + placementId + ".");
        case House::Fill::Filled:
          break;
      }
      // Set before the listener is told, so it can call Show from OnVideoAdLoaded.
      ready_[placementId] = true;
      Tell(listener, [placementId](VideoLoadListener& l) { l.OnVideoAdLoaded(placementId); });
    });
  }

  void Show(const std::string& placementId, std::weak_ptr<VideoShowListener> listener) override {
    auto fail = [&](VideoShowError e, const std::string& message) {
      Tell(listener, [placementId, e, message](VideoShowListener& l) {
        l.OnVideoAdShowFailure(placementId, e, message);
      });
    };
    if (!initialized_)
      return fail(VideoShowError::NotInitialized, "The video network is not initialised.");
    if (placementId.empty())
      return fail(VideoShowError::InvalidArgument, "The placement id is empty.");
    // Also the answer for a placement that was never loaded, or whose video has been used since.
    if (!IsReady(placementId))
      return fail(VideoShowError::NotReady, "Placement " + placementId + " is not ready.");
    if (AdOverlayView::Showing())
      return fail(VideoShowError::AlreadyShowing, "Another ad is showing.");
    // Held back after a full-screen ad; the video stays loaded for later.
    if (!IsRewardedPlacement(placementId) && House::FullScreenCapped())
      return fail(VideoShowError::NotReady, "No fill for placement " + placementId + " yet.");
    // From here the video is spent, even if playing it fails just below, and the placement needs a
    // new Load. The refusals above keep it loaded.
    ready_[placementId] = false;
    if (House::FailShow("video"))
      return fail(VideoShowError::VideoPlayerError, "The video could not be played.");

    const bool rewarded = IsRewardedPlacement(placementId);
    OverlayOptions o;
    o.kind = rewarded ? OverlayKind::Rewarded : OverlayKind::Interstitial;
    o.closeDelay = House::CloseDelay();
    o.rewardSeconds = House::RewardSeconds();
    o.clickUrl = House::ClickUrl();
    o.onClicked = [placementId, listener] {
      Tell(listener, [placementId](VideoShowListener& l) { l.OnVideoAdShowClick(placementId); });
    };
    o.onClosed = [placementId, listener, rewarded](bool earned) {
      // earned matters only for rewarded placements: closing one early gives Skipped, while a
      // plain video counts as Completed however soon it is closed.
      const auto state =
          rewarded && !earned ? VideoCompletionState::Skipped : VideoCompletionState::Completed;
      Tell(listener, [placementId, state](VideoShowListener& l) {
        l.OnVideoAdShowComplete(placementId, state);
      });
    };
    AdOverlayView::Open(std::move(o));
    Tell(listener, [placementId](VideoShowListener& l) { l.OnVideoAdShowStart(placementId); });
  }

  bool IsReady(const std::string& placementId) const override {
    // Looked up with find because operator[] would add an entry for an unknown placement and
    // cannot be used in a const method.
    auto it = ready_.find(placementId);
    return initialized_ && it != ready_.end() && it->second;
  }

 private:
  bool initialized_ = false, testMode_ = false;
  // One flag for each placement id; a missing entry means the same as false.
  std::map<std::string, bool> ready_;
};

}  // namespace

VideoAdNetwork& Video() {
  // An installed network takes precedence; clearing it with null brings the house one back, with
  // its state still held by the runtime.
  if (gInstalled) return *gInstalled;
  return AdsRuntime::Get().Service<HouseVideo>();
}

void InstallVideo(std::shared_ptr<VideoAdNetwork> network) {
  // As this may destroy the previous network, references from Video() should be fetched afresh
  // afterwards.
  gInstalled = std::move(network);
}

}  // namespace ty::ads
