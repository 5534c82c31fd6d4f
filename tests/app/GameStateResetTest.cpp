// A new engine is a new run: every class-level value of the game is back at
// its start value, whatever the run before left behind.
#include <gtest/gtest.h>

#include <functional>

#include "levels/LevelController.h"
#include "tests/app/AppTestSupport.h"
#include "world/WaterCollision.h"

namespace app::test {
namespace {

using GameStateResetTest = AppTest;
// Spoils the game's class-level values, starts a second engine and checks that each value is back
// at its start. Each table row pairs a write with a check of the same value. All the writes run
// before the single restart, so one engine start has to reset everything together. The constant
// here only lends its address as the key of a listener. A new class-level value needs a row of its
// own to be covered.
constexpr int kListenerKey = 0;

TEST_F(GameStateResetTest, ANewEngineStartsFromTheInitialValues) {
  struct Field {
    const char* name;
    std::function<void()> dirty;
    std::function<bool()> initial;
  };
  // Each write must differ from the start value, or the row would pass without a reset. The sto
  // values start at 0.5, not zero, so their rows write 0 and 2. GameManager is fetched anew in
  // each lambda, so no pointer is kept across the restart.
  const Field fields[] = {
      {"LoadingScene::SceneName", [] { LoadingScene::SceneName = "World1Level1"; },
       [] { return !LoadingScene::SceneName; }},
      {"LoadingScene::PreviousScene", [] { LoadingScene::PreviousScene = "MainMenu"; },
       [] { return !LoadingScene::PreviousScene; }},
      {"Selections::LevelNumber", [] { Selections::LevelNumber = 4; },
       [] { return Selections::LevelNumber == 0; }},
      {"SubSelection::MyBtnNumber", [] { SubSelection::MyBtnNumber = 2; },
       [] { return SubSelection::MyBtnNumber == 0; }},
      {"MainMenu::ExitIsOk", [] { MainMenu::ExitIsOk = true; }, [] { return !MainMenu::ExitIsOk; }},
      {"SafeAreaDetection::OnSafeAreaChanged",
       [] { SafeAreaDetection::OnSafeAreaChanged.Add(&kListenerKey, [](ty::Rect) {}); },
       [] { return SafeAreaDetection::OnSafeAreaChanged.empty(); }},
      {"GameManager",
       [] { GameManager::Instance()->CarStp = GameManager::Instance()->ForUi = true; },
       [] { return !GameManager::Instance()->CarStp && !GameManager::Instance()->ForUi; }},
      {"World1Level3::FinalDestination", [] { World1Level3::FinalDestination = true; },
       [] { return !World1Level3::FinalDestination; }},
      {"World1Level4::Fire1", [] { World1Level4::Fire1 = true; },
       [] { return !World1Level4::Fire1; }},
      {"World1Level4::Fire2", [] { World1Level4::Fire2 = true; },
       [] { return !World1Level4::Fire2; }},
      {"World1Level4::FireAll", [] { World1Level4::FireAll = true; },
       [] { return !World1Level4::FireAll; }},
      {"World2Level2::StoneAl", [] { World2Level2::StoneAl = true; },
       [] { return !World2Level2::StoneAl; }},
      {"WaterCollision", [] { WaterCollision::sto = 0, WaterCollision::ClrStop1 = true; },
       [] { return WaterCollision::sto == 0.5f && !WaterCollision::ClrStop1; }},
      {"WaterCollision::ClrStop2", [] { WaterCollision::ClrStop2 = true; },
       [] { return !WaterCollision::ClrStop2; }},
      {"World2Level5WaterCollision",
       [] { World2Level5WaterCollision::sto = 2, World2Level5WaterCollision::ClrStop2 = true; },
       [] {
         // Both parts must hold; 0.5 has an exact float form, so == is reliable here.
         return World2Level5WaterCollision::sto == 0.5f && !World2Level5WaterCollision::ClrStop2;
       }},
      {"World2Level5WaterCollision::ClrStop1", [] { World2Level5WaterCollision::ClrStop1 = true; },
       [] { return !World2Level5WaterCollision::ClrStop1; }},
  };
  for (const Field& f : fields) f.dirty();
  // Replaces the engine that SetUp started; the resets happen during this call, with no frame run
  // afterwards.
  StartEngine();
  // EXPECT keeps the loop going, so one run names each field that was not reset.
  for (const Field& f : fields) EXPECT_TRUE(f.initial()) << f.name;
}

}  // namespace
}  // namespace app::test
