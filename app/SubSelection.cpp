/*
 * Shows the level panel of the world chosen in Selections and turns a pressed level button into a
 * scene name. That name travels through the static LoadingScene::SceneName, set before the loading
 * scene is opened.
 */
#include "app/SubSelection.h"

#include "analytics/G_Analytics.h"
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "app/Selections.h"
#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "platform/services/AnalyticsService.h"

std::string SubSelection::LevelSceneName(int number) {
  if (number < 1 || number > 10) return "";
  // Numbers run on across both worlds: 7 is past 5, so it gives world 2 and level 7 - 5 = 2,
  // "World2Level2".
  int world = number <= 5 ? 1 : 2;
  int level = number <= 5 ? number : number - 5;
  return "World" + std::to_string(world) + "Level" + std::to_string(level);
}

namespace {
void SetShown(const ty::Ref<ty::GameObject>& panel, bool shown) {
  // A panel reference that is not set is skipped.
  if (panel) panel->SetActive(shown);
}
}  // namespace

void SubSelection::Start() {
  app::ShowBanner();
  if (LoadingScene::PreviousScene == "MainMenu") LoadingScene::PreviousScene = "OtherScene";
  // With any number other than 1 or 2, such as the initial 0, both panels stay as the scene has
  // them.
  if (Selections::LevelNumber == 1) {
    SetShown(World1, true);
    SetShown(World2, false);
  }
  if (Selections::LevelNumber == 2) {
    SetShown(World1, false);
    SetShown(World2, true);
  }
  ty::AnalyticsService::Progression(ty::ProgressionStatus::Start, "Sub_Selection_Scene",
                                    "Sub_Selection_Scene_Start", 2);
}

void SubSelection::Update() {
  ty::Screen::Get().SetOrientation(ty::ScreenOrientation::LandscapeLeft);
}

void SubSelection::World1Levels(int LevelNumber) {
  // The parameter is the button's number, 1 to 10; Selections::LevelNumber below is the world's.
  MyBtnNumber = LevelNumber;
  if (Selections::LevelNumber == 1 || Selections::LevelNumber == 2) {
    SetShown(World1, false);
    SetShown(World2, false);
  }
  // An unknown number keeps SceneName, which still names this scene.
  const std::string scene = LevelSceneName(LevelNumber);
  if (!scene.empty()) {
    G_Analytics::LogEvent("Sub_Selection_Scene", scene, 2);
    // Must come before LoadScene, so that the target is in place when the loading scene starts.
    LoadingScene::SceneName = scene;
  }
  app::HideBanner();
  ty::SceneManager::LoadScene("LoadingScene");
}

void SubSelection::BackScene() {
  app::LeaveThroughLoading("Selections");
}

TY_REGISTER(SubSelection) {
  t.Field("World1", &SubSelection::World1);
  t.Field("World2", &SubSelection::World2);
  t.Method("World1Levels", &SubSelection::World1Levels);
  t.Method("BackScene", &SubSelection::BackScene);
}
