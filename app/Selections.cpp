/*
 * Shows the World 2 button locked or open from the stored "world2" value, then passes the player's
 * choice on. WorldBtn leaves the chosen number in the static LevelNumber, which SubSelection reads
 * when it starts, to pick its panel.
 */
#include "app/Selections.h"

#include "analytics/G_Analytics.h"
#include "app/AppShell.h"
#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/Preferences.h"
#include "platform/services/AnalyticsService.h"

namespace {

void SetWorld2Look(bool open) {
  ty::GameObject* button = ty::GameObject::Find("World2Btn");
  if (!button) {
    ty::Log::Error("Selections: no World2Btn in the scene");
    return;
  }
  // The animator, click handler and lock overlay are each optional; one that is absent is skipped
  // and the rest still change.
  if (auto* animator = button->GetComponent<ty::Animator>()) animator->SetEnabled(open);
  if (auto* click = button->GetComponent<ty::Button>()) click->SetEnabled(open);
  if (ty::Image* lock = app::LockOverlay(button))
    lock->color = open ? ty::Color{0, 0, 0, 0} : ty::Color{1, 1, 1, 1};
}

}  // namespace

void Selections::Start() {
  app::ShowBanner();
  ty::AnalyticsService::Progression(ty::ProgressionStatus::Start, "Selection_Scene",
                                    "Selection_Scene_Start", 1);
  // Any other stored value leaves the button as the scene made it.
  if (ty::Preferences::GetInt("world2", 0) == 0) SetWorld2Look(false);
  // A missing key reads as 0, so World 2 starts locked until 1 is stored.
  if (ty::Preferences::GetInt("world2", 0) == 1) SetWorld2Look(true);
}

void Selections::Update() {
  ty::Screen::Get().SetOrientation(ty::ScreenOrientation::LandscapeLeft);
}

void Selections::WorldBtn(int num) {
  // Stored before leaving, because the static value outlives this scene's objects.
  LevelNumber = num;
  G_Analytics::LogEvent("Selection_Scene", "World_Level_Number" + std::to_string(num), 1);
  app::HideBanner();
  app::LeaveThroughLoading("SubSelection");
}

void Selections::BackScene() {
  app::LeaveThroughLoading("MainMenu");
}

TY_REGISTER(Selections) {
  t.Method("WorldBtn", &Selections::WorldBtn);
  t.Method("BackScene", &Selections::BackScene);
}
