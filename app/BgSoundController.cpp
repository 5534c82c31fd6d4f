#include "app/BgSoundController.h"

void BgSoundController::Awake() {
  BgSoundController* live = instance.get();
  if (live && live != this && !live->gameObject()->IsPendingDestroy()) {
    // Deactivated first so that the copy's own music never starts.
    gameObject()->SetActive(false);
    ty::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  ty::GameObject::DontDestroyOnLoad(gameObject());
}

TY_REGISTER(BgSoundController) {}
