// The menus behind the real start-up scene: the ad manager's banner follows
// each screen, the return from level selection brings the ad loading panel
// (and ForUi with it), and the objects meant to last the run stay single.
#include <gtest/gtest.h>

#include "ads/MobAdsNetwork.h"
#include "app/AdsShowBackWorkingStop.h"
#include "app/SafeAreaDetection.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

class StartUpFlowTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // No consent dialog: start-up goes straight on to the ads and the menu.
    engine->settings().Set("consent.geography", "other");
    OpenFile("StartUp");
    ASSERT_TRUE(RunUntilScene("MainMenu", 6));
    engine->Frame();
    ads = MobAdsNetwork::instance;
    ASSERT_NE(ads, nullptr);
  }
  void Go(const std::string& button, const std::string& scene) {
    ASSERT_TRUE(Tap(button)) << button << " in " << SceneName();
    ASSERT_TRUE(RunUntilScene(scene, 3)) << "stuck in " << SceneName();
    engine->Frame();
  }
  template <class T>
  static int Count() {
    int n = 0;
    ty::GameObject::ForEachLoaded([&](ty::GameObject& g) { n += g.GetComponent<T>() != nullptr; });
    return n;
  }
  bool PanelShown() const { return ads->AdPanal && ads->AdPanal->activeInHierarchy(); }

  MobAdsNetwork* ads = nullptr;
};

TEST_F(StartUpFlowTest, EachMenuAsksForTheBannerAndTheButtonsLetItGo) {
  EXPECT_EQ(ads->statusOfBanner, BannerStatus::Show);
  EXPECT_FALSE(PanelShown());  // the first main menu of the run brings no interstitial

  ASSERT_TRUE(Tap("PlayBtn"));
  ASSERT_EQ(SceneName(), "LoadingScene");
  engine->Frame();
  EXPECT_EQ(ads->statusOfBanner, BannerStatus::Show);  // while the bar fills
  ASSERT_TRUE(RunUntilScene("Selections", 2));
  EXPECT_EQ(ads->statusOfBanner, BannerStatus::Hide);  // hidden before the target opened
  engine->Frame();
  EXPECT_EQ(ads->statusOfBanner, BannerStatus::Show);

  ASSERT_TRUE(Tap("World1Btn"));
  EXPECT_EQ(ads->statusOfBanner, BannerStatus::Hide);
  ASSERT_TRUE(RunUntilScene("SubSelection", 3));
  engine->Frame();
  EXPECT_EQ(ads->statusOfBanner, BannerStatus::Show);
  ASSERT_TRUE(Tap("Level1Btn"));
  EXPECT_EQ(ads->statusOfBanner, BannerStatus::Hide);
}

TEST_F(StartUpFlowTest, ComingBackFromLevelSelectionShowsTheAdPanel) {
  Go("PlayBtn", "Selections");
  Go("BackScene", "MainMenu");
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(GameManager::Instance()->ForUi);

  Go("PlayBtn", "Selections");
  Go("World1Btn", "SubSelection");
  Go("BackScene", "Selections");
  ASSERT_TRUE(Tap("BackScene"));
  ASSERT_TRUE(RunUntilScene("MainMenu", 3));
  EXPECT_TRUE(PanelShown());  // asked for as the menu was created
  engine->Frame();
  EXPECT_TRUE(GameManager::Instance()->ForUi);
  EXPECT_EQ(LoadingScene::PreviousScene, "MainMenu");
}

TEST_F(StartUpFlowTest, TheRunKeepsOneOfEachLastingObject) {
  Go("PlayBtn", "Selections");
  Go("World1Btn", "SubSelection");
  Go("BackScene", "Selections");
  Go("BackScene", "MainMenu");
  EXPECT_EQ(Count<MobAdsNetwork>(), 1);
  EXPECT_EQ(Count<BgSoundController>(), 1);
  EXPECT_EQ(Count<SafeAreaDetection>(), 1);
  EXPECT_EQ(Count<AdsShowBackWorkingStop>(), 1);
  // They are the start-up scene's own, kept across every change.
  EXPECT_EQ(BgSoundController::Instance()->gameObject()->scene(), &engine->persistentScene());
  EXPECT_EQ(ads->gameObject()->scene(), &engine->persistentScene());
}

}  // namespace
}  // namespace app::test
