#include "app/BackKey.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"

void BackKey::Update() {
  if (!ty::Input::GetKeyDown("Escape")) return;
  // An open dialog or ad above the screen keeps the key for itself.
  if (ty::Engine* e = ty::Engine::Current(); e && e->ui().ModalShowing()) return;
  ty::GameObject* g = button.get();
  auto* b = g && g->activeInHierarchy() ? g->GetComponent<ty::Button>() : nullptr;
  if (!b || !b->IsLive() || !b->interactable) return;
  b->PlayPressSound();
  b->Press();
}

TY_REGISTER(BackKey) {
  t.Field("button", &BackKey::button);
}
