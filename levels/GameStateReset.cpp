// Every class-level field of the game with the value it starts a run with.
// A new engine is a new run: it calls this before its first scene loads, so
// nothing one run (or one test) left behind reaches the next. A class-level
// field added anywhere in the game gets its line here; the file sits in the
// top game folder because it reaches into all of them.
#include "ads/MobAdsNetwork.h"
#include "app/BgSoundController.h"
#include "app/GameManager.h"
#include "app/LoadingScene.h"
#include "app/MainMenu.h"
#include "app/SafeAreaDetection.h"
#include "app/Selections.h"
#include "app/SubSelection.h"
#include "crosspromo/ServerIconAD.h"
#include "engine/core/StateReset.h"
#include "levels/LevelController.h"
#include "world/WaterCollision.h"

namespace {

void ResetGameState() {
  // Scene hand-offs.
  LoadingScene::SceneName.reset();
  LoadingScene::PreviousScene.reset();
  Selections::LevelNumber = 0;
  SubSelection::MyBtnNumber = 0;
  MainMenu::ExitIsOk = false;
  SafeAreaDetection::OnSafeAreaChanged.Clear();

  // The run's shared flags: made again on first use.
  delete GameManager::instance;
  GameManager::instance = nullptr;

  // "The one instance" handles of persistent objects, which die with their engine.
  BgSoundController::instance.reset();
  MobAdsNetwork::instance = nullptr;
  ty::ServerIconAD::serverAdInstance.reset();

  // Level goals.
  World1Level3::FinalDestination = false;
  World1Level4::Fire1 = false;
  World1Level4::Fire2 = false;
  World1Level4::FireAll = false;
  World2Level2::StoneAl = false;

  // Fires.
  WaterCollision::sto = 0.5f;
  WaterCollision::ClrStop1 = WaterCollision::ClrStop2 = false;
  World2Level5WaterCollision::sto = 0.5f;
  World2Level5WaterCollision::ClrStop1 = World2Level5WaterCollision::ClrStop2 = false;
}

}  // namespace

TY_STATE_RESET(&ResetGameState);
