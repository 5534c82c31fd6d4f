#pragma once
// The app-open ad's loading, watching and showing, shared by the ad manager
// and AppOpenAdController: the same steps and log lines in both.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/PrimaryAds.h"

namespace appopen {

// Destroys the ad held in slot, logs "Loading the app open ad." and loads a
// new one; onLoaded gets the ad once it has loaded (failures are logged).
void Load(std::shared_ptr<ty::ads::AppOpenAd>& slot, const std::string& unitId,
          std::function<void(std::shared_ptr<ty::ads::AppOpenAd>)> onLoaded);
// The six handlers with their log lines; opened and closed then run the
// given actions.
void Watch(ty::ads::AppOpenAd& ad, std::function<void()> onOpened, std::function<void()> onClosed);
// Shows the ad when it can be shown, else logs that it is not ready.
void Show(const std::shared_ptr<ty::ads::AppOpenAd>& ad);

}  // namespace appopen
