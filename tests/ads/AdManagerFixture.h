#pragma once
// The ad manager in a small start-up scene built in code, and a "MainMenu"
// scene that counts its openings.
#include <fstream>

#include "ads/AdsConsentController.h"
#include "ads/MobAdsNetwork.h"
#include "app/LoadingScene.h"
#include "platform/Preferences.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/ConsentDialog.h"
#include "tests/ads/AdsTestSupport.h"

namespace adstest {

class AdManagerTest : public AdsTestBase {
 protected:
  // Runs for every engine the test makes (set-up and each Restart).
  void Defaults() override {
    AdsTestBase::Defaults();
    engine->sceneRegistry().Register("MainMenu", [this](ty::Scene& s) {
      ++menuOpens;
      menuOpenedAt = ty::Time::realtimeSinceStartup;
      s.CreateObject("Menu");
    });
    Set("consent.geography", "other");
    Set("consent.latency", "0.2");
    Set("ads.latency", "0.5");
    Set("video.latency", "0.3");
  }

  // The start-up scene: the ad manager with its consent controller and its
  // (hidden) loading panel as a child.
  MobAdsNetwork* OpenStartUp(std::function<void(MobAdsNetwork&)> configure = {},
                             const std::string& sceneName = "AdsStartUp") {
    made = nullptr;
    OpenScene(sceneName, [this, configure](ty::Scene& s) {
      ty::GameObject* g = s.CreateObject("AdManager");
      auto* consent = g->AddComponent<AdsConsentController>();
      auto* m = g->AddComponent<MobAdsNetwork>();
      m->_consentController = ty::Ref<AdsConsentController>(consent);
      ty::GameObject* panel = s.CreateObject("AdPanal", g);
      panel->SetActive(false);
      m->AdPanal = ty::Ref<ty::GameObject>(panel);
      m->videoNetworkIdAndroid = "1234567";
      m->PackageName = "com.truckyard.kids";
      if (configure) configure(*m);
      made = m;
    });
    return made;
  }
  // Start-up with consent settled and every format loaded.
  MobAdsNetwork* OpenReady(std::function<void(MobAdsNetwork&)> configure = {}) {
    MobAdsNetwork* m = OpenStartUp(std::move(configure));
    RunSeconds(1.5);
    return m;
  }
  void StoreConsent(const char* status) {
    std::ofstream(engine->dataDir() + "/consent.json")
        << "{\"status\": \"" << status << "\", \"personalizedAds\": true}";
  }
  bool PanelShown() const {
    return MobAdsNetwork::instance && MobAdsNetwork::instance->AdPanal &&
           MobAdsNetwork::instance->AdPanal->activeSelf();
  }
  ty::ads::AdOverlayView* Overlay() const { return ty::ads::AdOverlayView::Showing(); }
  void CloseOverlay() {
    ASSERT_TRUE(Overlay());
    Overlay()->Close();
    engine->Frame();
  }

  MobAdsNetwork* made = nullptr;
  int menuOpens = 0;
  double menuOpenedAt = -1;
};

}  // namespace adstest
