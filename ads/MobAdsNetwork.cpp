/*
 * Gathers consent, starts two ad networks and keeps banners, interstitials, a rewarded ad and an
 * app-open ad loaded. Awake claims the single instance, Start begins the consent step, and once
 * ads are allowed InitializeAds starts both networks; the primary one's completion then requests
 * every format. From there callbacks drive the work, and a full-screen ad of the primary network
 * asks for its replacement when it closes. The flags isAdRunning, isAdClosed and isAppOpenRunning
 * link the formats: OnApplicationPause reads them to decide whether a resume shows an app-open ad.
 */
#include "ads/MobAdsNetwork.h"

#include <exception>

#include "ads/AdsConsentController.h"
#include "ads/AppOpenAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/Preferences.h"
#include "platform/ads/AdsRuntime.h"
#include "platform/services/Device.h"

namespace Log = ty::Log;
namespace ads = ty::ads;

// The three interstitial slots differ only in their fields and texts.
struct MobAdsNetwork::Slot {
  // Pointers to members, not to objects, so that one static table works with any instance:
  // this->*kSlots[0].ad is that instance's interstitial1.
  std::shared_ptr<ads::InterstitialAd> MobAdsNetwork::*ad;
  std::string MobAdsNetwork::*unitId;
  const char* loaded;
  const char* loadFailed;
  const char* closed;
};

// The index is the slot number passed to RequestInterstitial, and the order is also the order of
// preference in FirstShowableInterstitial.
const MobAdsNetwork::Slot MobAdsNetwork::kSlots[3] = {
    {&MobAdsNetwork::interstitial1, &MobAdsNetwork::interstitialUnitId1,
     "Interstitial ad1 loaded with response : ",
     "interstitial ad1 failed to load an ad with error : ",
     "Interstitial ad1 full screen content closed."},
    {&MobAdsNetwork::interstitial2, &MobAdsNetwork::interstitialUnitId2,
     "Interstitial ad2 loaded with response : ",
     "interstitial ad2 failed to load an ad with error : ",
     "Interstitial ad2 full screen content closed."},
    {&MobAdsNetwork::interstitial3, &MobAdsNetwork::interstitialUnitId3,
     "Interstitial ad3 loaded with response : ",
     "interstitial ad3 failed to load an ad with error : ",
     "Interstitial ad3 full screen content closed."},
};

namespace {
std::string Describe(const std::optional<ads::AdError>& error) {
  return error ? error->ToString() : std::string("no ad was returned");
}
}  // namespace

// ---- Lifecycle -----------------------------------------------------------------

void MobAdsNetwork::Awake() {
  ty::GameObject::DontDestroyOnLoad(gameObject());
  if (instance && instance != this) {
    // Start and OnDestroy test this mark, so a second copy neither starts the networks nor undoes
    // what the first one set up.
    duplicate_ = true;
    ty::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  // Set before Start, because the callbacks created from there on copy self_ instead of holding a
  // bare this.
  self_ = ty::Ref<MobAdsNetwork>(this);
  ty::Engine::Get().AddPauseListener(this, [this](bool paused) { OnApplicationPause(paused); });
}

void MobAdsNetwork::Start() {
  if (duplicate_) return;
  InitializeConsentBasedAds();
}

void MobAdsNetwork::OnDestroy() {
  if (duplicate_) return;
  if (instance == this) instance = nullptr;
  // The pause listener captured a bare this, so it must be gone before the component is. The
  // engine itself may already be absent here, hence the null test.
  if (ty::Engine* e = ty::Engine::Current()) e->RemovePauseListener(this);
  // A gone ad manager leaves no banner behind.
  for (auto* view : {&bannerView, &customBannerView})
    if (*view) (*view)->Destroy();
}

// ---- Start-up ------------------------------------------------------------------

void MobAdsNetwork::InitializeConsentBasedAds() {
  // When the consent module already allows ads, they start without waiting for the update. Consent
  // is gathered all the same, and the second call to InitializeAds that may follow returns at
  // once.
  if (AdsConsentController* consent = _consentController.get(); consent && consent->CanRequestAds())
    InitializeAds();
  InitializeAdsConsent();
}

void MobAdsNetwork::InitializeAdsConsent() {
  AdsConsentController* consent = _consentController.get();
  if (!consent) {
    Log::Error("MobAdsNetwork: no consent controller is set; going on without ads");
    // Takes the ordinary error path, because that path also schedules the main menu; returning
    // here alone would leave the player on the start scene.
    OnConsentGathered("no consent controller");
    return;
  }
  consent->GatherConsent([self = self_](std::optional<std::string> error) {
    if (MobAdsNetwork* m = self.get()) m->OnConsentGathered(error);
  });
}

void MobAdsNetwork::OnConsentGathered(const std::optional<std::string>& error) {
  // An error does not rule out ads by itself. CanRequestAds decides below, so an answer the module
  // already holds can still allow them after a failed update.
  if (error) {
    Log::Error("Failed to gather consent with error: " + *error);
    ty::Preferences::SetInt("Consent", 0);
  } else {
    Log::Info("Ad network consent updated.");
  }
  AdsConsentController* consent = _consentController.get();
  if (consent && consent->CanRequestAds()) {
    InitializeAds();
  } else if (!mainMenuScheduled_) {
    // Shared with InitializeAds, so the menu is scheduled once, whichever path gets there first.
    mainMenuScheduled_ = true;
    StartCoroutine(LoadSceneWithoutAds());
  }
}

void MobAdsNetwork::InitializeAds() {
  // Reached from InitializeConsentBasedAds and again from OnConsentGathered; only the first call
  // goes on.
  if (adsInitialized_) return;
  adsInitialized_ = true;
  Log::Info("Initialising the ad networks.");
  // Set before anything is loaded, since the ad handlers change plain fields and scene objects
  // without locking.
  ads::Primary().SetRaiseEventsOnMainThread(true);
  // The completion may come on a worker thread: it keeps this component alive
  // until then and hands it back to the main thread to let go of.
  ads::Primary().Initialize(
      [keep = ty::SharedFrom(this)](const ads::InitializationStatus& status) mutable {
        if (!keep) return;
        // Must come before the next line, which gives keep away.
        keep->InitComplete(status);
        ads::ReleaseOnMainThread(std::move(keep));
      });
  _gameId = videoNetworkIdAndroid;
  ads::VideoAdNetwork& video = ads::Video();
  if (!video.isInitialized() && video.isSupported())
    video.Initialize(_gameId, TestMode, Listener<ads::VideoInitListener>());
  // The wait for the menu starts now and does not depend on either network finishing its start-up.
  if (!mainMenuScheduled_) {
    mainMenuScheduled_ = true;
    StartCoroutine(LoadMainMenu());
  }
}

void MobAdsNetwork::InitComplete(const ads::InitializationStatus&) {
  // This may run on a worker thread, so only the post happens here. The component is looked up
  // again on the main thread, as it may have gone in between.
  ads::MainThreadDispatcher::Post([self = self_] {
    if (MobAdsNetwork* m = self.get()) m->RequestAllFormats();
  });
}

void MobAdsNetwork::RequestAllFormats() {
  // The requests go out back to back without waiting for each other. Calling this again is
  // possible, because each request first destroys the ad it held.
  RequestBanner();
  RequestCustomBanner();
  RequestInterstitial1();
  RequestInterstitial2();
  RequestInterstitial3();
  CreateAndLoadRewardedAd();
  LoadAppOpenAd();
}

ty::Sequence MobAdsNetwork::OpenMainMenuLater() {
  co_await ty::WaitRealSeconds(4);
  // Written before the scene loads, because ShowInterstitial compares this name and shows nothing
  // while it is "MainMenu".
  if (previousScene) *previousScene = "MainMenu";
  ty::SceneManager::LoadScene("MainMenu");
}

ty::Sequence MobAdsNetwork::LoadMainMenu() {
  // Hands on the other coroutine without co_await, so this is an ordinary function and adds no
  // step of its own.
  return OpenMainMenuLater();
}

ty::Sequence MobAdsNetwork::LoadSceneWithoutAds() {
  return OpenMainMenuLater();
}

// ---- Banners -------------------------------------------------------------------

void MobAdsNetwork::ShowBanner() {
  // Recorded before the view is tested: when the banner is still to come, BannerAdLoaded reads
  // this status and carries out the wish.
  statusOfBanner = BannerStatus::Show;
  if (bannerView)
    bannerView->Show();
  else
    RequestBanner();
}

void MobAdsNetwork::HideBanner() {
  // With no banner yet, the status alone is kept, and a banner that loads later is hidden on
  // arrival.
  statusOfBanner = BannerStatus::Hide;
  if (bannerView) bannerView->Hide();
}

void MobAdsNetwork::RemoveBanner() {
  try {
    // statusOfBanner is left alone, so a banner requested afterwards follows the last Show or
    // Hide.
    if (bannerView) bannerView->Destroy();
    // Let go of the destroyed view, so that the next ShowBanner asks for a
    // new banner instead of showing a dead one.
    bannerView.reset();
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

void MobAdsNetwork::ShowCustomBanner() {
  // Kept apart from statusOfBanner, so one banner can be shown while the other is hidden.
  statusOfCustomBanner = BannerStatus::Show;
  if (customBannerView)
    customBannerView->Show();
  else
    RequestCustomBanner();
}

void MobAdsNetwork::HideCustomBanner() {
  statusOfCustomBanner = BannerStatus::Hide;
  if (customBannerView) customBannerView->Hide();
}

ads::AdRequest MobAdsNetwork::CreateAdRequest() {
  // The one place to change the requests for banners, interstitials and rewarded ads; app-open
  // requests are built in appopen::Load.
  return ads::AdRequest{};
}

void MobAdsNetwork::RequestBanner() {
  // One view at a time: the old one is destroyed before its pointer is replaced, or it could stay
  // on screen with nothing left to hide it.
  if (bannerView) {
    bannerView->Destroy();
    bannerView.reset();
  }
  // Every banner type other than SmartBanner falls back to the standard size.
  const ads::AdSize size =
      _bannerType == AdSizes::SmartBanner ? ads::AdSize::SmartBanner() : ads::AdSize::Banner();
  bannerView = ads::Primary().CreateBanner(bannerUnitId, size, _bannerPosition);
  // Added before LoadAd, so that the loaded event cannot come before its handler.
  bannerView->loaded.Add([self = self_] {
    if (MobAdsNetwork* m = self.get()) m->BannerAdLoaded();
  });
  bannerView->LoadAd(CreateAdRequest());
}

void MobAdsNetwork::BannerAdLoaded() {
  if (statusOfBanner == BannerStatus::Hide) {
    if (bannerView) bannerView->Hide();
  } else {
    // The view exists by now, so ShowBanner shows it and does not request another.
    ShowBanner();
  }
}

void MobAdsNetwork::RequestCustomBanner() {
  if (customBannerView) {
    customBannerView->Destroy();
    customBannerView.reset();
  }
  // The size is fixed here; only the position and the unit id come from fields.
  customBannerView = ads::Primary().CreateBanner(customBannerUnitId, ads::AdSize::MediumRectangle(),
                                                 _customBannerPosition);
  customBannerView->loaded.Add([self = self_] {
    if (MobAdsNetwork* m = self.get()) m->CustomBannerAdLoaded();
  });
  customBannerView->LoadAd(CreateAdRequest());
}

void MobAdsNetwork::CustomBannerAdLoaded() {
  // Covers a HideCustomBanner that came while the banner was still loading.
  if (statusOfCustomBanner == BannerStatus::Hide) {
    if (customBannerView) customBannerView->Hide();
  } else {
    ShowCustomBanner();
  }
}

// ---- Interstitials ---------------------------------------------------------------

void MobAdsNetwork::RequestInterstitial1() {
  // The names count from 1 and the slots from 0, so interstitial 1 is slot 0.
  RequestInterstitial(0);
}
void MobAdsNetwork::RequestInterstitial2() {
  RequestInterstitial(1);
}
void MobAdsNetwork::RequestInterstitial3() {
  RequestInterstitial(2);
}

void MobAdsNetwork::RequestInterstitial(int slot) {
  // slot is not range-checked; it must be 0, 1 or 2.
  const Slot& s = kSlots[slot];
  const std::string unitId = this->*s.unitId;
  // An empty slot is passed over by FirstShowableInterstitial, so the other two can still serve
  // while this one loads.
  if (auto& held = this->*s.ad) {
    held->Destroy();
    held.reset();
  }
  ads::Primary().LoadInterstitial(unitId, CreateAdRequest(),
                                  [self = self_, slot](std::shared_ptr<ads::InterstitialAd> ad,
                                                       std::optional<ads::AdError> error) {
                                    if (MobAdsNetwork* m = self.get())
                                      m->OnInterstitialLoaded(slot, std::move(ad), error);
                                  });
}

void MobAdsNetwork::OnInterstitialLoaded(int slot, std::shared_ptr<ads::InterstitialAd> ad,
                                         const std::optional<ads::AdError>& error) {
  const Slot& s = kSlots[slot];
  if (error || !ad) {
    isAdRunning = false;
    Log::Error(s.loadFailed + Describe(error));
    // One flag serves all three slots, so a failure here clears it even if another slot holds an
    // ad. ShowInterstitial sets it again when it finds an ad that can be shown.
    isAdLoad = false;
    return;
  }
  Log::Info(s.loaded);
  isAdLoad = true;
  auto& held = this->*s.ad;
  if (held && held != ad) held->Destroy();  // two loads of one slot crossed
  held = ad;
  // The handler carries the slot number, so closing an ad refills the slot it came from and leaves
  // the other two alone.
  ad->closed.Add([self = self_, slot] {
    if (MobAdsNetwork* m = self.get()) m->OnInterstitialClosed(slot);
  });
}

void MobAdsNetwork::OnInterstitialClosed(int slot) {
  Log::Info(kSlots[slot].closed);
  isAdLoad = false;
  SetAdPanel(false);
  RequestInterstitial(slot);
  isAdRunning = false;
  // Tells OnApplicationPause to let the next resume pass without an app-open ad, so that one
  // full-screen ad does not follow straight on another.
  isAdClosed = true;
}

void MobAdsNetwork::CheckinterstitialStatus(const std::shared_ptr<ads::InterstitialAd>& ad) {
  if (!ad) return;
  // These handlers are added when the ad is about to be shown; the closed handler is already there
  // from loading.
  ad->opened.Add([self = self_] {
    if (MobAdsNetwork* m = self.get()) {
      // While this is set, OnApplicationPause leaves the app-open ad alone.
      m->isAdRunning = true;
      Log::Info("Interstitial opened.");
    }
  });
  ad->failedToShow.Add([self = self_](const ads::AdError& e) {
    if (MobAdsNetwork* m = self.get()) {
      m->isAdRunning = false;
      Log::Error("Interstitial failed with error : " + e.ToString());
      // No ad will come to close the panel, and while it shows the level's
      // per-frame work stays stopped.
      m->SetAdPanel(false);
    }
  });
}

std::shared_ptr<ads::InterstitialAd> MobAdsNetwork::FirstShowableInterstitial() const {
  // Takes the first match in table order: with slot 0 empty and slots 1 and 2 ready, the result is
  // interstitial2. The returned pointer shares ownership, so the ad object outlives a slot that is
  // emptied meanwhile.
  for (const Slot& s : kSlots)
    if (const auto& ad = this->*s.ad; ad && ad->CanShow()) return ad;
  return nullptr;
}

void MobAdsNetwork::ShowInterstitial() {
  // Brings isAdLoad up to date: no connection clears it, a showable interstitial or an initialised
  // video network sets it. If none of these applies, the value left by the last load or show
  // stands.
  if (!ty::Device::InternetReachable())
    isAdLoad = false;
  else if (FirstShowableInterstitial())
    isAdLoad = true;
  else if (ads::Video().isInitialized())
    isAdLoad = true;

  // Placed after the update, so the flag is fresh even when the menu suppresses the ad. A null
  // previousScene does not count as the menu.
  if (previousScene && *previousScene == "MainMenu") return;
  if (!isAdLoad) {
    SetAdPanel(false);
    return;
  }
  SetAdPanel(true);
  // The panel covers the wait of 2. DelayForAd is given by name and is registered under the same
  // name, so a rename has to change both.
  Invoke("DelayForAd", 2);
}

void MobAdsNetwork::DelayForAd() {
  try {
    // The slots are searched again, because what was ready before the wait may have been replaced
    // or become unshowable since.
    if (auto ad = FirstShowableInterstitial()) {
      CheckinterstitialStatus(ad);
      ad->Show();
      // No new request is needed on this path: OnInterstitialClosed refills the slot once the ad
      // has been closed.
      return;
    }
    if (ads::Video().isInitialized()) {
      // Set before the video takes the screen, so that the resume after it does not bring up an
      // app-open ad.
      isAdClosed = true;
      ads::Video().Show(InterstitialPlacementId, Listener<ads::VideoShowListener>());
    } else {
      SetAdPanel(false);
      isAdLoad = false;
      LoadVideoInterstitial();
    }
    // Reached only when none of the three slots could show, so all of them are requested anew.
    RequestInterstitial1();
    RequestInterstitial2();
    RequestInterstitial3();
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

void MobAdsNetwork::SetAdPanel(bool shown) {
  // Callers need no test of their own: a panel that is missing is logged and the call does nothing
  // more.
  if (ty::GameObject* panel = AdPanal.get())
    panel->SetActive(shown);
  else
    Log::Error("MobAdsNetwork: the ad loading panel (AdPanal) is not set");
}

// ---- Rewarded ------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
  // isRewardedAdLoaded is not reset here. After a first successful load it stays true while the
  // replacement is fetched, and ShowRewardedAd recognises that state by the empty rewardedAd.
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
  }
  ads::Primary().LoadRewarded(
      rewardedUnitId, CreateAdRequest(),
      [self = self_](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::AdError> error) {
        MobAdsNetwork* m = self.get();
        if (!m) return;
        if (error || !ad) {
          m->isAdRunning = false;
          Log::Error("Rewarded ad failed to load an ad with error : " + Describe(error));
          m->isRewardedAdLoaded = false;
          return;
        }
        Log::Info("Rewarded ad loaded with response : ");
        m->isRewardedAdLoaded = true;
        // Two loads can overlap, for example a button press during a reload; the ad that arrives
        // last is the one kept.
        if (m->rewardedAd && m->rewardedAd != ad) m->rewardedAd->Destroy();
        m->rewardedAd = ad;
        ad->closed.Add([self] {
          // Looked up again, because closing happens long after the load callback has returned and
          // the component may have gone by then.
          MobAdsNetwork* m2 = self.get();
          if (!m2) return;
          m2->CreateAndLoadRewardedAd();
          Log::Info("Rewarded ad full screen content closed.");
          m2->isAdRunning = false;
          m2->isAdClosed = true;
        });
      });
}

void MobAdsNetwork::CheckRewardAdStatus(const std::shared_ptr<ads::RewardedAd>& ad) {
  if (!ad) return;
  ad->opened.Add([self = self_] {
    if (MobAdsNetwork* m = self.get()) {
      m->isAdRunning = true;
      Log::Info("Rewarded opened.");
    }
  });
  ad->failedToShow.Add([self = self_](const ads::AdError& e) {
    if (MobAdsNetwork* m = self.get()) {
      m->isAdRunning = false;
      Log::Error("Rewarded failed  with error : " + e.ToString());
    }
  });
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> success, std::function<void()> fail) {
  try {
    // Kept in fields because the video network reports its outcome later through the OnVideoAd
    // methods, which have no other way to reach the caller's actions.
    successAction = std::move(success);
    failAction = std::move(fail);
    if (isRewardedAdLoaded) {
      // Loaded once, but its replacement is still on the way.
      if (!rewardedAd) throw std::runtime_error("The rewarded ad is being reloaded.");
      CheckRewardAdStatus(rewardedAd);
      if (rewardedAd->CanShow())
        rewardedAd->Show([self = self_](const ads::Reward&) {
          // The action is read when the reward is earned, not when the ad is shown, so a later
          // call that stores new actions changes what runs here.
          if (MobAdsNetwork* m = self.get(); m && m->successAction) m->successAction();
        });
    } else if (ads::Video().isInitialized()) {
      isAdClosed = true;
      ads::Video().Show(RewardedPlacementId, Listener<ads::VideoShowListener>());
    } else {
      // Neither network can serve, so the caller hears of it at once, and the load that follows is
      // for the next attempt.
      if (failAction) failAction();
      CreateAndLoadRewardedAd();
    }
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

void MobAdsNetwork::ShowRewardedAd() {
  // The press that finds no ad only starts a load; the ad does not appear by itself when it
  // arrives.
  if (!rewardedAd || !rewardedAd->CanShow()) {
    CreateAndLoadRewardedAd();
    return;
  }
  // This overload stores no actions and its reward callback is empty, so watching the ad runs
  // nothing in the game.
  rewardedAd->Show([](const ads::Reward&) {});
}

void MobAdsNetwork::ShowVideoRewarded() {
  // The parameters are taken by value, so both actions are copied before ShowRewardedAd moves them
  // back into the same fields. The primary network's ad still goes first here; video is used only
  // while isRewardedAdLoaded is false.
  ShowRewardedAd(successAction, failAction);
}

// ---- App-open ----------------------------------------------------------------------

void MobAdsNetwork::LoadAppOpenAd() {
  appopen::Load(appOpenAd, appOpenUnitId, [self = self_](std::shared_ptr<ads::AppOpenAd> ad) {
    MobAdsNetwork* m = self.get();
    if (!m) return;
    // Load emptied the slot, so an ad found here came from an overlapping load and is destroyed
    // before its pointer is lost.
    if (m->appOpenAd && m->appOpenAd != ad) m->appOpenAd->Destroy();
    m->appOpenAd = ad;
    m->RegisterEventHandlers(ad);
  });
}

void MobAdsNetwork::RegisterEventHandlers(const std::shared_ptr<ads::AppOpenAd>& ad) {
  if (!ad) return;
  appopen::Watch(
      *ad,
      [self = self_] {
        if (MobAdsNetwork* m = self.get()) m->isAppOpenRunning = true;
      },
      [self = self_] {
        if (MobAdsNetwork* m = self.get()) {
          // Cleared before the reload, so that a later resume may show the next ad.
          m->isAppOpenRunning = false;
          m->LoadAppOpenAd();
        }
      });
}

void MobAdsNetwork::ShowAppOpenAd() {
  appopen::Show(appOpenAd);
}

void MobAdsNetwork::OnApplicationPause(bool paused) {
  // These cases leave isAdClosed untouched, so the flag waits for a real resume. After an
  // interstitial closes, a pause returns here with the flag still true, the first resume clears it
  // below, and the second resume may show an app-open ad.
  if (!AppOpenRequired || paused || isAdRunning) return;
  if (isAdClosed) {
    isAdClosed = false;
    return;
  }
  // A resume that belongs to the app-open ad itself must not show another.
  if (!isAppOpenRunning) ShowAppOpenAd();
}

// ---- Store link ----------------------------------------------------------------------

void MobAdsNetwork::RateUs() {
  // The market scheme is opened by the store app on Android, which looks up the page by package
  // name.
  ty::Device::OpenURL("market://details?id=" + PackageName);
}

// ---- Secondary network -------------------------------------------------------------

void MobAdsNetwork::LoadVideoInterstitial() {
  ads::Video().Load(InterstitialPlacementId, Listener<ads::VideoLoadListener>());
}

void MobAdsNetwork::LoadVideoRewarded() {
  ads::Video().Load(RewardedPlacementId, Listener<ads::VideoLoadListener>());
}

void MobAdsNetwork::ShowVideoInterstitial() {
  try {
    if (ads::Video().isInitialized()) {
      // Set only when a video is really asked for, since otherwise the next resume would lose its
      // app-open ad for nothing.
      isAdClosed = true;
      ads::Video().Show(InterstitialPlacementId, Listener<ads::VideoShowListener>());
    }
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

void MobAdsNetwork::OnInitializationComplete() {
  Log::Info("Video ads initialization complete.");
  // Both placements are loaded here, as soon as the network reports that it is ready, so that a
  // later show has something to play.
  LoadVideoInterstitial();
  LoadVideoRewarded();
}

void MobAdsNetwork::OnInitializationFailed(ads::VideoInitError error, const std::string& message) {
  Log::Info(std::string("Video ads initialization failed: ") + ads::VideoInitErrorName(error) +
            " - " + message);
}

void MobAdsNetwork::OnVideoAdLoaded(const std::string& placementId) {
  Log::Info("Video ad loaded: " + placementId);
}

void MobAdsNetwork::OnVideoAdFailedToLoad(const std::string& placementId, ads::VideoLoadError error,
                                          const std::string& message) {
  Log::Info("Video ad " + placementId + " failed to load: " + ads::VideoLoadErrorName(error) +
            " - " + message);
  // The placement id tells the two uses apart; an id that matches neither is only logged.
  // failAction is the one ShowRewardedAd stored last, and is empty if none was given.
  if (placementId == RewardedPlacementId) {
    if (failAction) failAction();
  } else if (placementId == InterstitialPlacementId) {
    isAdLoad = false;
    // The panel may be up waiting for this video, and no closing event will come to take it down.
    SetAdPanel(false);
  }
}

void MobAdsNetwork::OnVideoAdShowFailure(const std::string& placementId, ads::VideoShowError error,
                                         const std::string& message) {
  Log::Info("Video ad " + placementId + " failed to show: " + ads::VideoShowErrorName(error) +
            " - " + message);
  // Cleared for every placement and before failAction, so an action that reads the flag sees no ad
  // running.
  isAdRunning = false;
  if (placementId == RewardedPlacementId) {
    if (failAction) failAction();
  } else if (placementId == InterstitialPlacementId) {
    isAdLoad = false;
    SetAdPanel(false);
  }
}

void MobAdsNetwork::OnVideoAdShowStart(const std::string& placementId) {
  Log::Info("Video ad show started: " + placementId);
  // Holds back the app-open ad until the complete or failure callback clears it.
  isAdRunning = true;
}

void MobAdsNetwork::OnVideoAdShowClick(const std::string& placementId) {
  Log::Info("Video ad clicked: " + placementId);
}

void MobAdsNetwork::OnVideoAdShowComplete(const std::string& placementId,
                                          ads::VideoCompletionState completionState) {
  Log::Info("Video ad " + placementId +
            " show complete: " + ads::VideoCompletionStateName(completionState));
  if (placementId == InterstitialPlacementId) {
    // A finished video is replaced at once, so the placement is stocked for its next use.
    LoadVideoInterstitial();
    SetAdPanel(false);
  } else if (placementId == RewardedPlacementId) {
    if (successAction) successAction();
    LoadVideoRewarded();
  }
  isAdRunning = false;
  // Repeated here although the show calls set it too: a resume during the video may already have
  // used it up.
  isAdClosed = true;
}

// ---- Registration -------------------------------------------------------------------

TY_REGISTER(MobAdsNetwork) {
  // Settings and state flags are registered by name, but the ad objects and the two actions are
  // not. The strings repeat the member names and must stay in step with whatever refers to them by
  // text.
  t.Field("_consentController", &MobAdsNetwork::_consentController);
  t.Field("PackageName", &MobAdsNetwork::PackageName);
  t.Field("TestMode", &MobAdsNetwork::TestMode);
  t.Field("videoNetworkIdAndroid", &MobAdsNetwork::videoNetworkIdAndroid);
  t.Field("_gameId", &MobAdsNetwork::_gameId);
  t.Field("RewardedPlacementId", &MobAdsNetwork::RewardedPlacementId);
  t.Field("InterstitialPlacementId", &MobAdsNetwork::InterstitialPlacementId);
  t.Field("_bannerType", &MobAdsNetwork::_bannerType);
  t.Field("_bannerPosition", &MobAdsNetwork::_bannerPosition);
  t.Field("statusOfBanner", &MobAdsNetwork::statusOfBanner);
  t.Field("bannerUnitId", &MobAdsNetwork::bannerUnitId);
  t.Field("_customBannerPosition", &MobAdsNetwork::_customBannerPosition);
  t.Field("statusOfCustomBanner", &MobAdsNetwork::statusOfCustomBanner);
  t.Field("customBannerUnitId", &MobAdsNetwork::customBannerUnitId);
  t.Field("interstitialUnitId1", &MobAdsNetwork::interstitialUnitId1);
  t.Field("interstitialUnitId2", &MobAdsNetwork::interstitialUnitId2);
  t.Field("interstitialUnitId3", &MobAdsNetwork::interstitialUnitId3);
  t.Field("rewardedUnitId", &MobAdsNetwork::rewardedUnitId);
  t.Field("AppOpenRequired", &MobAdsNetwork::AppOpenRequired);
  t.Field("appOpenUnitId", &MobAdsNetwork::appOpenUnitId);
  t.Field("isAdRunning", &MobAdsNetwork::isAdRunning);
  t.Field("isAdClosed", &MobAdsNetwork::isAdClosed);
  t.Field("isAppOpenRunning", &MobAdsNetwork::isAppOpenRunning);
  t.Field("isAdLoad", &MobAdsNetwork::isAdLoad);
  t.Field("AdPanal", &MobAdsNetwork::AdPanal);
  t.Field("isRewardedAdLoaded", &MobAdsNetwork::isRewardedAdLoaded);
  t.Method("ShowBanner", &MobAdsNetwork::ShowBanner);
  t.Method("HideBanner", &MobAdsNetwork::HideBanner);
  t.Method("RemoveBanner", &MobAdsNetwork::RemoveBanner);
  t.Method("ShowCustomBanner", &MobAdsNetwork::ShowCustomBanner);
  t.Method("HideCustomBanner", &MobAdsNetwork::HideCustomBanner);
  t.Method("ShowInterstitial", &MobAdsNetwork::ShowInterstitial);
  // The cast selects the overload without arguments; the one that takes actions can be called only
  // from C++.
  t.Method("ShowRewardedAd",
           static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::ShowRewardedAd));
  t.Method("ShowVideoRewarded", &MobAdsNetwork::ShowVideoRewarded);
  t.Method("ShowVideoInterstitial", &MobAdsNetwork::ShowVideoInterstitial);
  t.Method("RateUs", &MobAdsNetwork::RateUs);
  t.Method("DelayForAd", &MobAdsNetwork::DelayForAd);
  t.Method("ShowAppOpenAd", &MobAdsNetwork::ShowAppOpenAd);
  t.Method("LoadAppOpenAd", &MobAdsNetwork::LoadAppOpenAd);
  t.Method("RequestBanner", &MobAdsNetwork::RequestBanner);
  t.Method("RequestCustomBanner", &MobAdsNetwork::RequestCustomBanner);
  t.Method("RequestInterstitial1", &MobAdsNetwork::RequestInterstitial1);
  t.Method("RequestInterstitial2", &MobAdsNetwork::RequestInterstitial2);
  t.Method("RequestInterstitial3", &MobAdsNetwork::RequestInterstitial3);
  t.Method("CreateAndLoadRewardedAd", &MobAdsNetwork::CreateAndLoadRewardedAd);
  t.Method("LoadVideoInterstitial", &MobAdsNetwork::LoadVideoInterstitial);
  t.Method("LoadVideoRewarded", &MobAdsNetwork::LoadVideoRewarded);
}
