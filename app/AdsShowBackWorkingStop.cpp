/*
 * Rewrites the shared flag on every update, so a value set elsewhere lasts only until the next
 * one; an unset panel counts as hidden.
 */
#include "app/AdsShowBackWorkingStop.h"

#include "app/GameManager.h"
#include "engine/core/Log.h"

void AdsShowBackWorkingStop::Update() {
  ty::GameObject* panel = AdsPanal.get();
  if (panel && panel->activeInHierarchy()) {
    GameManager::Instance()->ForUi = true;
    ty::Log::Debug("ok");
  } else {
    GameManager::Instance()->ForUi = false;
    ty::Log::Debug("Not ok");
  }
}

TY_REGISTER(AdsShowBackWorkingStop) {
  t.Field("AdsPanal", &AdsShowBackWorkingStop::AdsPanal);
}
