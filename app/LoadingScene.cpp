#include "app/LoadingScene.h"

#include "app/AppShell.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScenePictures.h"
#include "engine/ui/UITweens.h"

namespace {
// The target's pictures are made on a worker while the bar fills, not in its
// first frame: those it made last time, and those its file shows at once
// (all a first launch has). Window runs only.
void MakeAhead(const std::string& target) {
  ty::Engine* e = ty::Engine::Current();
  if (!e || e->config().headless) return;
  std::vector<ty::TextureCache::Made> plan;
  if (std::unique_ptr<ty::Scene> scene = e->LoadDetached(target)) plan = ty::FirstFramePictures(*scene);
  ty::TextureCache::Get().Prefetch(target, plan);
}
}  // namespace

void LoadingScene::Start() {
  if (SceneName) MakeAhead(*SceneName);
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
  if (!finished_) ty::TextureCache::Get().WaitAhead(kAheadWaitMs);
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
