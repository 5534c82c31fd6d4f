#include "app/LoadingScene.h"

#include "ads/MobAdsNetwork.h"
#include "app/AppShell.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScenePictures.h"
#include "engine/ui/UITweens.h"

void LoadingScene::Start() {
  // The target's pictures are made on a worker while the bar fills, not in
  // its first frame: those it made last time at once, and (all a first
  // launch has) those its file shows first, planned once the worker has
  // read their sizes. Window runs only.
  ty::Engine* e = ty::Engine::Current();
  if (SceneName && e && !e->config().headless) {
    ty::TextureCache& cache = ty::TextureCache::Get();
    cache.Prefetch(*SceneName);
    target_ = e->LoadDetached(*SceneName);
    if (target_) cache.ReadAhead(*SceneName, ty::PicturePaths(*target_));
  }
  app::ShowBanner();
  if (loading) loading->SetActive(true);
  if (loadingAd) loadingAd->SetActive(false);

  ty::Image* bar = fillingBar ? fillingBar->GetComponent<ty::Image>() : nullptr;
  if (!bar) {
    // The wait still holds without a bar to show it.
    ty::Log::Error("LoadingScene: fillingBar has no bar picture");
    Invoke([this] { OpenTarget(); }, kFillSeconds);
    return;
  }
  ty::TweenImageFill(*bar, 1, kFillSeconds).SetEase(ty::Ease::Linear).OnComplete([this] {
    OpenTarget();
  });
}

void LoadingScene::Update() {
  if (finished_) return;
  ty::TextureCache& cache = ty::TextureCache::Get();
  if (target_ && !planned_ && !cache.workingAhead()) {
    std::vector<ty::TextureCache::Made> plan = ty::FirstFramePictures(*target_);
    // A level asks for an interstitial as it opens: the ad manager's waiting
    // panel may come up in its first frame.
    if (MobAdsNetwork* ads = MobAdsNetwork::instance)
      if (ty::GameObject* panel = ads->AdPanal.get()) {
        std::vector<ty::TextureCache::Made> more = ty::PanelPictures(*panel);
        plan.insert(plan.end(), more.begin(), more.end());
      }
    cache.MakeAhead(target_->name(), plan);
    ty::MakeFirstFrameTexts(*target_);
    // Its sounds that play as it opens are made ready now, not in its first frame.
    target_->ForEach([](ty::GameObject& g) {
      if (!g.activeInHierarchy()) return;
      for (ty::AudioSource* a : g.GetComponents<ty::AudioSource>())
        if (a->enabled() && a->playOnAwake) a->MakeReady();
    });
    planned_ = true;
  }
  cache.WaitAhead(kAheadWaitMs);
}

void LoadingScene::OpenTarget() {
  if (finished_) return;
  finished_ = true;
  app::HideBanner();
  // No path arrives here without a target; the main menu is the safe place.
  std::string target = SceneName.value_or("");
  if (target.empty()) {
    ty::Log::Error("LoadingScene: no scene to open; opening MainMenu");
    target = "MainMenu";
  }
  // Opened as it was loaded at the start of the bar, not read again.
  if (ty::Engine* e = ty::Engine::Current(); e && target_ && target_->name() == target)
    e->KeepForOpening(std::move(target_));
  target_.reset();
  ty::SceneManager::LoadScene(target);
  StartCoroutine(WatchOpening(target));
}

// A scene that cannot be opened leaves this scene in place (the engine has
// logged why); the player is taken back to level selection instead of being
// left on a full bar.
ty::Sequence LoadingScene::WatchOpening(std::string target) {
  co_await ty::WaitFrame();
  if (ty::SceneManager::GetActiveSceneName() != "LoadingScene") co_return;
  if (target == kFallbackScene) {
    ty::Log::Error("LoadingScene: cannot open " + target);
    co_return;
  }
  ty::Log::Error("LoadingScene: cannot open " + target + "; back to " + kFallbackScene);
  ty::SceneManager::LoadScene(kFallbackScene);
  StartCoroutine(WatchOpening(kFallbackScene));
}

TY_REGISTER(LoadingScene) {
  t.Field("fillingBar", &LoadingScene::fillingBar);
  t.Field("loadingAd", &LoadingScene::loadingAd);
  t.Field("loading", &LoadingScene::loading);
}
