#pragma once
// Keeps one app-open ad loaded on its own: it initialises the primary ad
// network when its scene starts, reloads the ad after each showing, and shows
// it only when ShowAppOpenAd is called.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "platform/ads/PrimaryAds.h"

class AppOpenAdController : public ty::Component {
  TY_COMPONENT(AppOpenAdController, ty::Component)
 public:
  // The network's test unit for app-open ads; not a scene setting.
  std::string _adUnitId = "ca-app-pub-3940256099942544/9257395921";
  std::shared_ptr<ty::ads::AppOpenAd> appOpenAd;

  bool IsAdAvailable() const { return appOpenAd != nullptr; }
  void LoadAppOpenAd();
  void ShowAppOpenAd();

  void Start() override;
};
