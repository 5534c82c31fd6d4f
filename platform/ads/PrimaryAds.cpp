/*
 * Implements the house ad network: a load answers after a delay with an ad handle or an error, and
 * showing a full-screen handle opens the shared AdOverlayView. HouseFullScreen holds the checks
 * and event wiring for the three full-screen formats, while HouseBanner runs its own cycle of
 * loading, retrying and drawing. LoadOutcome decides for both whether a request succeeds. Show
 * results, clicks and impressions travel through PostTo, which keeps only a weak reference, so
 * callers must hold on to a handle to hear from it.
 */
#include "platform/ads/PrimaryAds.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdsRuntime.h"
#include "platform/ads/HouseSettings.h"
#include "platform/services/Device.h"

namespace ty::ads {

std::string AdError::ToString() const {
  return "Code: " + std::to_string(static_cast<int>(code)) + ", Message: " + message +
         ", Domain: " + domain;
}

std::string ResponseInfo::ToString() const {
  return "{ResponseId: " + responseId + ", Adapter: " + adapter + "}";
}

namespace {

std::shared_ptr<PrimaryAdNetwork> gInstalled;

// Posts an event of a handle to the main thread; it is dropped when the
// handle has gone by then.
template <class T, class Fn>
void PostTo(const std::weak_ptr<T>& weak, Fn fn) {
  MainThreadDispatcher::Post([weak, fn] {
    // The locked pointer keeps the handle alive while its handlers run, even if one of them drops
    // the last other reference.
    if (auto self = weak.lock()) fn(*self);
  });
}

// capped: an interstitial or app-open request, held back after a full-screen ad.
std::optional<AdError> LoadOutcome(const std::string& unitId, bool capped = false) {
  if (unitId.empty()) return AdError{AdErrorCode::InvalidRequest, "Invalid ad unit id."};
  // The cap is asked only with internet, so an offline request falls through to the network error
  // instead of reporting no fill.
  if (capped && Device::InternetReachable() && House::FullScreenCapped())
    return AdError{AdErrorCode::NoFill, "No fill."};
  switch (House::DecideFill("ads")) {
    case House::Fill::Filled:
      return std::nullopt;
    case House::Fill::NoFill:
      return AdError{AdErrorCode::NoFill, "No fill."};
    case House::Fill::Offline:
      return AdError{AdErrorCode::NetworkError, "Network error: no internet connection."};
  }
  return std::nullopt;
}

// The full-screen formats share one mechanism; Base gives the format's Show.
template <class Base>
class HouseFullScreen : public Base, public std::enable_shared_from_this<HouseFullScreen<Base>> {
 public:
  HouseFullScreen(OverlayKind kind, std::string responseId) : kind_(kind) {
    info_.responseId = std::move(responseId);
  }
  // An overlay already on screen is not considered here, so Show can still fail with
  // AnotherAdShowing after a true answer.
  bool CanShow() const override { return !used_ && !destroyed_ && !Capped(); }
  // This only bars later shows; an overlay that is already open stays up.
  void Destroy() override { destroyed_ = true; }
  ResponseInfo GetResponseInfo() const override { return info_; }

 protected:
  void Present(std::function<void(const Reward&)> onReward) {
    // The ad must be owned by a shared_ptr, as Load creates it, or shared_from_this throws. The
    // this-> is needed because the base class depends on a template parameter.
    std::weak_ptr<HouseFullScreen> weak = this->shared_from_this();
    auto fail = [&](AdErrorCode code, const char* message) {
      AdError e{code, message};
      // Failures are posted rather than raised here, so failedToShow reaches its handlers after
      // Show has returned.
      PostTo(weak, [e](HouseFullScreen& ad) { ad.failedToShow.Raise(e); });
    };
    // The refusals before used_ is set do not spend the ad: one turned away by the cap or by
    // another overlay can be shown later.
    if (destroyed_) return fail(AdErrorCode::NotReady, "The ad has been destroyed.");
    if (used_) return fail(AdErrorCode::AlreadyShown, "The ad has already been shown.");
    if (Capped()) return fail(AdErrorCode::NoFill, "No fill.");
    if (AdOverlayView::Showing())
      return fail(AdErrorCode::AnotherAdShowing, "Another full-screen ad is showing.");
    used_ = true;  // an ad that failed to show cannot be shown again either
    if (House::FailShow("ads")) return fail(AdErrorCode::ShowFailed, "The ad could not be shown.");

    OverlayOptions o;
    o.kind = kind_;
    o.closeDelay = House::CloseDelay();
    o.rewardSeconds = House::RewardSeconds();
    o.clickUrl = House::ClickUrl();
    o.onClicked = [weak] { PostTo(weak, [](HouseFullScreen& ad) { ad.clicked.Raise(); }); };
    if (onReward)
      o.onRewardEarned = [weak, onReward] {
        // The reward is tied to the handle although the handle is not used: if the ad has been
        // released by then, onReward does not run.
        PostTo(weak, [onReward](HouseFullScreen&) { onReward(Reward{}); });
      };
    o.onClosed = [weak](bool) { PostTo(weak, [](HouseFullScreen& ad) { ad.closed.Raise(); }); };
    AdOverlayView::Open(std::move(o));
    // One task raises all three, so handlers see opened, impression and paid in this order with no
    // other posted event between them.
    PostTo(weak, [](HouseFullScreen& ad) {
      ad.opened.Raise();
      ad.impression.Raise();
      ad.paid.Raise(AdValue{});  // a house ad earns nothing
    });
  }

 private:
  // Rewarded ads are asked for by the player and are never held back.
  bool Capped() const { return kind_ != OverlayKind::Rewarded && House::FullScreenCapped(); }
  OverlayKind kind_;
  ResponseInfo info_;
  bool used_ = false, destroyed_ = false;
};

class HouseInterstitial : public HouseFullScreen<InterstitialAd> {
 public:
  explicit HouseInterstitial(std::string id)
      : HouseFullScreen(OverlayKind::Interstitial, std::move(id)) {}
  void Show() override { Present(nullptr); }
};

class HouseRewarded : public HouseFullScreen<RewardedAd> {
 public:
  explicit HouseRewarded(std::string id) : HouseFullScreen(OverlayKind::Rewarded, std::move(id)) {}
  void Show(std::function<void(const Reward&)> onReward) override {
    // Present wires up the reward only for a non-empty callback, so a missing one is replaced by a
    // function that does nothing.
    if (!onReward) onReward = [](const Reward&) {};
    Present(std::move(onReward));
  }
};

class HouseAppOpen : public HouseFullScreen<AppOpenAd> {
 public:
  explicit HouseAppOpen(std::string id) : HouseFullScreen(OverlayKind::AppOpen, std::move(id)) {}
  void Show() override { Present(nullptr); }
};

// A banner slot that keeps asking until it gets an ad. attempt_ numbers the request that still
// counts: LoadAd, a failed answer and Destroy each raise it, and a delayed task that finds another
// number does nothing. After two quick calls of LoadAd, for example, the first task holds 1, finds
// 2 and stops, so only the second answers.
class HouseBanner : public BannerView, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(std::string unitId, AdSize size, AdPosition position)
      : unitId_(std::move(unitId)), size_(size), position_(position) {}
  ~HouseBanner() override {
    // A banner can outlive the engine, so the canvas is destroyed only while an engine is there to
    // do it.
    if (GameObject* g = canvas_.get(); g && Engine::Current()) GameObject::Destroy(g);
  }

  void LoadAd(const AdRequest&) override {
    if (destroyed_) return;
    const uint64_t attempt = ++attempt_;
    std::weak_ptr<HouseBanner> weak = shared_from_this();
    AdsRuntime::Get().After(House::Latency("ads"), [weak, attempt] {
      if (auto self = weak.lock(); self && self->attempt_ == attempt) self->Answer();
    });
  }
  void Show() override {
    wanted_ = true;
    Refresh();
  }
  void Hide() override {
    wanted_ = false;
    Refresh();
  }
  void Destroy() override {
    destroyed_ = true;
    // Makes a load or retry that is still waiting out of date.
    ++attempt_;
    if (GameObject* g = canvas_.get()) GameObject::Destroy(g);
    canvas_.reset();
  }
  bool IsLoaded() const override { return loaded_; }
  bool IsVisible() const override { return loaded_ && wanted_ && !destroyed_; }
  bool IsDestroyed() const override { return destroyed_; }
  AdSize size() const override { return size_; }
  AdPosition position() const override { return position_; }
  const std::string& unitId() const override { return unitId_; }

 private:
  void Answer() {
    if (destroyed_) return;
    // A failed reload leaves loaded_ as it is, so an ad already on screen stays there while the
    // slot asks again.
    if (std::optional<AdError> error = LoadOutcome(unitId_)) {
      // Handlers run right here and may destroy the banner, which is why destroyed_ is tested
      // again afterwards.
      loadFailed.Raise(*error);
      // A banner slot keeps asking, as a network's refresh does.
      if (!destroyed_ && error->code != AdErrorCode::InvalidRequest) {
        // An invalid unit id does not get this far: the id is fixed for the banner's life, so
        // asking again would fail the same way.
        const uint64_t attempt = ++attempt_;
        std::weak_ptr<HouseBanner> weak = shared_from_this();
        AdsRuntime::Get().After(House::BannerRetry(), [weak, attempt] {
          if (auto self = weak.lock(); self && self->attempt_ == attempt) self->LoadAd({});
        });
      }
      return;
    }
    loaded_ = true;
    // The canvas is built at the first fill and reused by later loads; Refresh then only switches
    // it on or off.
    if (!canvas_) {
      std::weak_ptr<HouseBanner> weak = shared_from_this();
      canvas_ = Ref<GameObject>(CreateBannerCanvas(
          size_, position_, [weak] { PostTo(weak, [](HouseBanner& b) { b.clicked.Raise(); }); }));
    }
    Refresh();
    // Raised after Refresh, so a handler finds the strip already in its final state.
    loaded.Raise();
  }
  void Refresh() {
    const bool visible = IsVisible();
    if (GameObject* g = canvas_.get()) g->SetActive(visible);
    if (visible && !impressed_) {
      impressed_ = true;
      // PostTo deduces its type from a weak_ptr, so the shared pointer has to be converted
      // explicitly.
      PostTo(std::weak_ptr<HouseBanner>(shared_from_this()), [](HouseBanner& b) {
        b.impression.Raise();
        b.paid.Raise(AdValue{});
      });
    }
  }

  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  // wanted_ starts true, so a banner appears at its first fill without a call of Show, unless Hide
  // came first. impressed_ is not reset, so hiding and showing again raises no second impression.
  bool loaded_ = false, wanted_ = true, destroyed_ = false, impressed_ = false;
  uint64_t attempt_ = 0;
  Ref<GameObject> canvas_;
};

class HousePrimary : public PrimaryAdNetwork {
 public:
  void SetRaiseEventsOnMainThread(bool on) override { mainThreadEvents_ = on; }
  bool raiseEventsOnMainThread() const override { return mainThreadEvents_; }

  void Initialize(std::function<void(const InitializationStatus&)> completion) override {
    // The runtime joins its workers before it lets go of this network.
    AdsRuntime::Get().RunOnWorker([this, completion = std::move(completion)] {
      // Set before the completion runs, so IsInitialized is already true inside it.
      initialized_ = true;
      InitializationStatus status;
      status.adapters["HouseAds"] = true;
      if (completion) completion(status);
    });
  }
  bool IsInitialized() const override { return initialized_; }

  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override {
    AdsRuntime::Get();
    return std::make_shared<HouseBanner>(unitId, size, position);
  }
  void LoadInterstitial(const std::string& unitId, const AdRequest&,
                        LoadCallback<InterstitialAd> done) override {
    Load<HouseInterstitial>(unitId, std::move(done), true);
  }
  void LoadRewarded(const std::string& unitId, const AdRequest&,
                    LoadCallback<RewardedAd> done) override {
    // capped stays false here, so a rewarded ad can load during the interval that holds back the
    // other two formats.
    Load<HouseRewarded>(unitId, std::move(done));
  }
  void LoadAppOpen(const std::string& unitId, const AdRequest&,
                   LoadCallback<AppOpenAd> done) override {
    Load<HouseAppOpen>(unitId, std::move(done), true);
  }

 private:
  template <class Ad, class Done>
  void Load(const std::string& unitId, Done done, bool capped = false) {
    AdsRuntime& rt = AdsRuntime::Get();
    // The id and the callback are captured by value because the caller's arguments may be gone
    // when the delay ends.
    rt.After(House::Latency("ads"), [this, unitId, capped, done = std::move(done)] {
      if (!done) return;
      if (std::optional<AdError> error = LoadOutcome(unitId, capped)) return done(nullptr, error);
      // Only ads handed out are counted: the first is "house-1", and a failed load uses up no
      // number.
      done(std::make_shared<Ad>("house-" + std::to_string(++served_)), std::nullopt);
    });
  }

  // Atomic because a worker thread sets it while other threads may be reading it.
  std::atomic<bool> initialized_{false};
  bool mainThreadEvents_ = false;
  int served_ = 0;
};

}  // namespace

PrimaryAdNetwork& Primary() {
  if (gInstalled) return *gInstalled;
  return AdsRuntime::Get().Service<HousePrimary>();
}

void InstallPrimary(std::shared_ptr<PrimaryAdNetwork> network) {
  // The replaced network is destroyed here if nobody else owns it, so a reference taken from
  // Primary() must not be kept across this call.
  gInstalled = std::move(network);
}

}  // namespace ty::ads
