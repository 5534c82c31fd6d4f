#include "app/GameManager.h"

GameManager* GameManager::Instance() {
  // Never freed: it lives as long as the process, like every class-level value.
  if (!instance) instance = new GameManager();
  return instance;
}
