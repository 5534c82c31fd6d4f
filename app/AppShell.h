#pragma once
// Small steps every menu scene shares: reaching the ad manager, leaving
// through the loading screen, and the first child's lock overlay.
#include <string>

#include "engine/core/Object.h"

class MobAdsNetwork;
namespace ty {
class Image;
}

namespace app {

// The running ad manager; null (after one error line naming the call that
// was wanted) when there is none.
MobAdsNetwork* AdManager(const char* wanted);
void ShowBanner();
void HideBanner();
void ShowInterstitial();

// Writes the target into LoadingScene::SceneName and opens "LoadingScene".
void LeaveThroughLoading(const std::string& target);

// The image on a button's first child (its lock overlay), or null after one
// error line.
ty::Image* LockOverlay(ty::GameObject* button);

}  // namespace app
