#include "app/AppShell.h"

#include "ads/MobAdsNetwork.h"
#include "app/LoadingScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

namespace app {

namespace {
// The ad manager sits below the app shell and cannot name the loading
// screen, so it is handed the value before anything runs.
[[maybe_unused]] const bool kAdsSeePreviousScene =
    (MobAdsNetwork::previousScene = &LoadingScene::PreviousScene, true);
}  // namespace

MobAdsNetwork* AdManager(const char* wanted) {
  MobAdsNetwork* ads = MobAdsNetwork::instance;
  if (!ads) ty::Log::Error(std::string("no ad manager is running for ") + wanted);
  return ads;
}

void ShowBanner() {
  if (MobAdsNetwork* ads = AdManager("ShowBanner")) ads->ShowBanner();
}

void HideBanner() {
  if (MobAdsNetwork* ads = AdManager("HideBanner")) ads->HideBanner();
}

void ShowInterstitial() {
  if (MobAdsNetwork* ads = AdManager("ShowInterstitial")) ads->ShowInterstitial();
}

void LeaveThroughLoading(const std::string& target) {
  LoadingScene::SceneName = target;
  ty::SceneManager::LoadScene("LoadingScene");
}

ty::Image* LockOverlay(ty::GameObject* button) {
  if (!button) return nullptr;
  ty::Transform* child = button->transform().GetChild(0);
  ty::Image* image = child ? child->gameObject()->GetComponent<ty::Image>() : nullptr;
  if (!image) ty::Log::Error(button->name + " has no lock picture as its first child");
  return image;
}

}  // namespace app
