/*
 * Awake reads LoadingScene::PreviousScene to decide on an interstitial, and Start then overwrites
 * it with "MainMenu", so the read has to come first. Start also finds the icon feed's object,
 * which SetIconCanvasEnabled needs before it can act; the exit prompt and the privacy box call
 * that method too. PlayBtn hides the icons and leaves through the loading screen.
 */
#include "app/MainMenu.h"

#include "analytics/G_Analytics.h"
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "crosspromo/ServerIconAD.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Device.h"

namespace {

// The object carrying the icon feed; it normally comes from the start-up
// scene and stays loaded.
ty::GameObject* FindIconFeedObject() {
  ty::GameObject* found = nullptr;
  // The callback returns nothing that could end the walk, so testing found keeps the first match
  // instead of the last.
  ty::GameObject::ForEachLoaded([&](ty::GameObject& g) {
    if (!found && g.GetComponent<ty::ServerIconAD>()) found = &g;
  });
  return found;
}

}  // namespace

void MainMenu::Awake() {
  if (LoadingScene::PreviousScene != "MainMenu") app::ShowInterstitial();
}

void MainMenu::Start() {
  ty::Screen::Get().SetSleepTimeout(ty::SleepTimeout::NeverSleep);

  if (ty::GameObject* feed = FindIconFeedObject()) {
    // A feed object kept from an earlier scene may still point at that scene's camera, so its
    // canvas is given the current main one.
    if (auto* canvas = feed->GetComponent<ty::Canvas>())
      canvas->worldCamera = ty::Camera::main();
    else
      ty::Log::Error("MainMenu: the icon feed object has no canvas");
    IconCanvas = feed;
  } else {
    ty::Log::Error("MainMenu: no ServerIconAD object; the cross-promotion icons stay off");
  }

  if (PrivacyBox) PrivacyBox->SetActive(false);
  LoadingScene::PreviousScene = "MainMenu";
  G_Analytics::initialize();
  ty::AnalyticsService::Progression(ty::ProgressionStatus::Start, "MainMenu", 0);
  app::ShowBanner();
  // The flag is static and outlives the scene, so a false left by an open privacy box is cleared
  // here.
  ExitIsOk = true;
  // PlayBtn switched this canvas off on the way out, and a feed object that stayed loaded still
  // has it off.
  SetIconCanvasEnabled(true);
}

void MainMenu::SetIconCanvasEnabled(bool on) {
  if (!IconCanvas) return;
  if (auto* canvas = IconCanvas->GetComponent<ty::Canvas>()) canvas->SetEnabled(on);
}

void MainMenu::PlayBtn() {
  SetIconCanvasEnabled(false);
  G_Analytics::LogEvent("MainMenu", "Play_Button", 0);
  LoadingScene::PreviousScene = "MainMenu";
  app::LeaveThroughLoading("Selections");
}

void MainMenu::RateBtn() {
  ty::Device::OpenURL("market://details?id=" + ty::Device::StoreIdentifier());
}

void MainMenu::MoreBtn() {
  ty::Log::Info("More Button");
}

TY_REGISTER(MainMenu) {
  t.Field("PrivacyBox", &MainMenu::PrivacyBox);
  t.Field("IconCanvas", &MainMenu::IconCanvas);
  t.Method("PlayBtn", &MainMenu::PlayBtn);
  t.Method("RateBtn", &MainMenu::RateBtn);
  t.Method("MoreBtn", &MainMenu::MoreBtn);
}
