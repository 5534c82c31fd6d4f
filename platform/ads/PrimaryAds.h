#pragma once
// The primary ad network behind an interface that a real SDK can implement:
// initialisation, banner views, and interstitial, rewarded and app-open ads
// with their events. Primary() is the network in use: the house stand-in
// unless InstallPrimary put another in its place.
//
// The house stand-in serves Truckyard's own pictures (see AdOverlay.h) and
// follows the settings of HouseSettings.h. Its initialisation completion
// arrives on a worker thread, as a real network's may; every ad event is
// raised on the main thread, in a frame after the call that caused it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/ads/Event.h"

namespace ty::ads {

// Events common to every full-screen format.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  Event<> opened;  // full-screen content opened
  Event<> closed;  // full-screen content closed
  Event<const AdError&> failedToShow;
  Event<const AdValue&> paid;
  Event<> impression;
  Event<> clicked;

  virtual bool CanShow() const = 0;
  virtual void Destroy() = 0;
  virtual ResponseInfo GetResponseInfo() const = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  // onReward runs when the viewer has earned the reward.
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
};

class AppOpenAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  Event<> loaded;
  Event<const AdError&> loadFailed;
  Event<const AdValue&> paid;
  Event<> impression;
  Event<> clicked;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual bool IsLoaded() const = 0;
  // Loaded, wanted on screen and not destroyed: the strip is drawn.
  virtual bool IsVisible() const = 0;
  virtual bool IsDestroyed() const = 0;
  virtual AdSize size() const = 0;
  virtual AdPosition position() const = 0;
  virtual const std::string& unitId() const = 0;
};

// A load's answer: an ad, or an error.
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class PrimaryAdNetwork {
 public:
  virtual ~PrimaryAdNetwork() = default;
  // Whether ad events are raised on the main thread.
  virtual void SetRaiseEventsOnMainThread(bool on) = 0;
  virtual bool raiseEventsOnMainThread() const = 0;
  // The completion may arrive on any thread.
  virtual void Initialize(std::function<void(const InitializationStatus&)> completion) = 0;
  virtual bool IsInitialized() const = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual void LoadInterstitial(const std::string& unitId, const AdRequest& request,
                                LoadCallback<InterstitialAd> done) = 0;
  virtual void LoadRewarded(const std::string& unitId, const AdRequest& request,
                            LoadCallback<RewardedAd> done) = 0;
  virtual void LoadAppOpen(const std::string& unitId, const AdRequest& request,
                           LoadCallback<AppOpenAd> done) = 0;
};

PrimaryAdNetwork& Primary();
// Puts another network in the house stand-in's place; null restores it.
void InstallPrimary(std::shared_ptr<PrimaryAdNetwork> network);

}  // namespace ty::ads
