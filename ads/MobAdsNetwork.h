#pragma once
// The ad manager. It lives on an object of the start-up scene, makes itself
// the one ad manager of the process (later copies destroy themselves), keeps
// itself across scene changes, settles consent, initialises the primary and
// the secondary (video) ad networks and opens "MainMenu" 4 s of real time
// later. Scenes then reach it through `instance` for banners, interstitials
// behind the ad loading panel, rewarded ads and the store link; coming back
// to the foreground may show an app-open ad.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/PrimaryAds.h"
#include "platform/ads/VideoAds.h"

class AdsConsentController;

enum class AdSizes { Banner = 0, SmartBanner = 1 };
enum class BannerStatus { Show = 0, Hide = 1 };
// The primary network's banner positions (Top is the default).
using AdPosition = ty::ads::AdPosition;

TY_ENUM_NAMES(AdSizes, {AdSizes::Banner, "Banner"}, {AdSizes::SmartBanner, "SmartBanner"});
TY_ENUM_NAMES(BannerStatus, {BannerStatus::Show, "Show"}, {BannerStatus::Hide, "Hide"});

class MobAdsNetwork : public ty::Component,
                      public ty::ads::VideoInitListener,
                      public ty::ads::VideoLoadListener,
                      public ty::ads::VideoShowListener {
  TY_COMPONENT(MobAdsNetwork, ty::Component)
 public:
  // The one live ad manager; null once it has gone.
  static inline MobAdsNetwork* instance = nullptr;
  // The scene flow's "scene the player came from", written at the start-up
  // hand-off and read before an interstitial. The app shell owns it and
  // points this at it; unset (null) reads as no previous scene.
  static inline std::optional<std::string>* previousScene = nullptr;

  std::shared_ptr<ty::ads::InterstitialAd> interstitial1, interstitial2, interstitial3;
  std::shared_ptr<ty::ads::BannerView> bannerView;
  std::shared_ptr<ty::ads::BannerView> customBannerView;
  std::shared_ptr<ty::ads::RewardedAd> rewardedAd;
  std::shared_ptr<ty::ads::AppOpenAd> appOpenAd;
  ty::Ref<AdsConsentController> _consentController;
  std::string PackageName;
  bool TestMode = false;
  std::string videoNetworkIdAndroid;
  std::string _gameId;
  std::string RewardedPlacementId = "Rewarded_Android";
  std::string InterstitialPlacementId = "Interstitial_Android";
  AdSizes _bannerType = AdSizes::Banner;
  AdPosition _bannerPosition = AdPosition::Top;
  BannerStatus statusOfBanner = BannerStatus::Show;
  std::string bannerUnitId = "ca-app-pub-3940256099942544/6300978111";
  AdPosition _customBannerPosition = AdPosition::Top;
  BannerStatus statusOfCustomBanner = BannerStatus::Show;
  std::string customBannerUnitId = "ca-app-pub-3940256099942544/6300978111";
  std::string interstitialUnitId1 = "ca-app-pub-3940256099942544/1033173712";
  std::string interstitialUnitId2 = "ca-app-pub-3940256099942544/1033173712";
  std::string interstitialUnitId3 = "ca-app-pub-3940256099942544/1033173712";
  std::string rewardedUnitId = "ca-app-pub-3940256099942544/5224354917";
  bool AppOpenRequired = false;
  std::string appOpenUnitId = "ca-app-pub-3940256099942544/3419835294";
  bool isAdRunning = false;
  bool isAdClosed = false;
  bool isAppOpenRunning = false;
  bool isAdLoad = false;
  ty::Ref<ty::GameObject> AdPanal;
  bool isRewardedAdLoaded = false;
  std::function<void()> successAction;
  std::function<void()> failAction;

  // ---- Game-facing operations ----
  void ShowBanner();
  void HideBanner();
  void RemoveBanner();
  void ShowCustomBanner();
  void HideCustomBanner();
  void ShowInterstitial();
  void ShowRewardedAd(std::function<void()> success, std::function<void()> fail);
  void ShowRewardedAd();
  void ShowVideoRewarded();
  void RateUs();

  // ---- Start-up ----
  void InitializeConsentBasedAds();
  void InitializeAdsConsent();
  // Runs at most once per ad manager: a second call (consent settling after
  // ads were already allowed) neither initialises again nor opens
  // "MainMenu" a second time.
  void InitializeAds();
  // The primary network's completion; may run on any thread.
  void InitComplete(const ty::ads::InitializationStatus& status);
  ty::Sequence LoadMainMenu();
  ty::Sequence LoadSceneWithoutAds();
  void DelayForAd();
  // The app went to the background (true) or came back (false).
  void OnApplicationPause(bool paused);

  // ---- Formats ----
  ty::ads::AdRequest CreateAdRequest();
  void RequestBanner();
  void BannerAdLoaded();
  void RequestCustomBanner();
  void CustomBannerAdLoaded();
  void RequestInterstitial1();
  void RequestInterstitial2();
  void RequestInterstitial3();
  void CheckinterstitialStatus(const std::shared_ptr<ty::ads::InterstitialAd>& ad);
  void CreateAndLoadRewardedAd();
  void CheckRewardAdStatus(const std::shared_ptr<ty::ads::RewardedAd>& ad);
  void LoadAppOpenAd();
  void ShowAppOpenAd();
  void RegisterEventHandlers(const std::shared_ptr<ty::ads::AppOpenAd>& ad);
  void LoadVideoInterstitial();
  void LoadVideoRewarded();
  void ShowVideoInterstitial();

  // ---- Secondary network listener ----
  void OnInitializationComplete() override;
  void OnInitializationFailed(ty::ads::VideoInitError error, const std::string& message) override;
  void OnVideoAdLoaded(const std::string& placementId) override;
  void OnVideoAdFailedToLoad(const std::string& placementId, ty::ads::VideoLoadError error,
                             const std::string& message) override;
  void OnVideoAdShowFailure(const std::string& placementId, ty::ads::VideoShowError error,
                            const std::string& message) override;
  void OnVideoAdShowStart(const std::string& placementId) override;
  void OnVideoAdShowClick(const std::string& placementId) override;
  void OnVideoAdShowComplete(const std::string& placementId,
                             ty::ads::VideoCompletionState completionState) override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Whether start-up has scheduled its opening of "MainMenu".
  bool mainMenuScheduled() const { return mainMenuScheduled_; }
  bool adsInitialized() const { return adsInitialized_; }

 private:
  struct Slot;
  static const Slot kSlots[3];
  void RequestInterstitial(int slot);
  void OnInterstitialLoaded(int slot, std::shared_ptr<ty::ads::InterstitialAd> ad,
                            const std::optional<ty::ads::AdError>& error);
  void OnInterstitialClosed(int slot);
  void OnConsentGathered(const std::optional<std::string>& error);
  void RequestAllFormats();
  void SetAdPanel(bool shown);
  std::shared_ptr<ty::ads::InterstitialAd> FirstShowableInterstitial() const;
  ty::Sequence OpenMainMenuLater();
  template <class L>
  std::weak_ptr<L> Listener() {
    return std::shared_ptr<L>(SelfPtr(), static_cast<L*>(this));
  }

  ty::Ref<MobAdsNetwork> self_;
  bool duplicate_ = false;
  bool adsInitialized_ = false;
  bool mainMenuScheduled_ = false;
};
