/*
 * Keeps an app-open ad in stock: Start initialises the network, the completion loads an ad, and
 * closing that ad loads the next. Each callback asks its ty::Ref for the component first, so one
 * that arrives after the component has gone does nothing.
 */
#include "ads/AppOpenAdController.h"

#include "ads/AppOpenAds.h"
#include "platform/ads/AdsRuntime.h"

namespace ads = ty::ads;

void AppOpenAdController::Start() {
  // The completion may come on a worker thread; the load happens on the main one.
  ads::Primary().Initialize(
      [self = ty::Ref<AppOpenAdController>(this)](const ads::InitializationStatus&) {
        ads::MainThreadDispatcher::Post([self] {
          if (AppOpenAdController* c = self.get()) c->LoadAppOpenAd();
        });
      });
}

void AppOpenAdController::LoadAppOpenAd() {
  appopen::Load(appOpenAd, _adUnitId,
                [self = ty::Ref<AppOpenAdController>(this)](std::shared_ptr<ads::AppOpenAd> ad) {
                  AppOpenAdController* c = self.get();
                  if (!c) return;
                  // Load empties the slot before it asks, so an ad found here came from another
                  // load that finished first.
                  if (c->appOpenAd && c->appOpenAd != ad) c->appOpenAd->Destroy();
                  c->appOpenAd = ad;
                  // The handlers sit on the ad object, so each new ad is watched afresh.
                  appopen::Watch(*ad, nullptr, [self] {
                    if (AppOpenAdController* c2 = self.get()) c2->LoadAppOpenAd();
                  });
                });
}

void AppOpenAdController::ShowAppOpenAd() {
  appopen::Show(appOpenAd);
}

TY_REGISTER(AppOpenAdController) {
  t.Method("LoadAppOpenAd", &AppOpenAdController::LoadAppOpenAd);
  t.Method("ShowAppOpenAd", &AppOpenAdController::ShowAppOpenAd);
}
