#include "app/GameManager.h"

GameManager* GameManager::Make() {
  // Never freed: it lives as long as the process, like every class-level value.
  instance = new GameManager();
  return instance;
}
