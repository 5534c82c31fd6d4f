/*
 * Compares the saved "level", taken as 1 when none is stored, with UnlockAtMe once at start, so
 * later progress shows only when a button starts anew.
 */
#include "app/LevelBtn.h"

#include "app/AppShell.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/Preferences.h"

void LevelBtn::Start() {
  if (ty::Preferences::GetInt("level", 1) < UnlockAtMe) return;
  if (ty::Image* lock = app::LockOverlay(gameObject())) lock->color = ty::Color{0, 0, 0, 0};
  if (auto* button = GetComponent<ty::Button>()) button->SetEnabled(true);
}

TY_REGISTER(LevelBtn) {
  t.Field("UnlockAtMe", &LevelBtn::UnlockAtMe);
}
