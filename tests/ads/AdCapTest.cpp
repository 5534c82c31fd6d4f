// The stand-in networks hold full-screen ads back as networks are set up for
// children's apps: none in the first run's opening minutes (the first level a
// fresh install opens), then at most one per ads.interstitialInterval. The
// game asks as often as ever; only the answer changes.
#include "tests/ads/AdManagerFixture.h"

namespace adstest {
namespace {

class AdCapTest : public AdManagerTest {
 protected:
  void Defaults() override {
    AdManagerTest::Defaults();
    Set("ads.interstitialInterval", "120");
  }
  // A level opening: the level controller's call, then the level played for
  // a while; counts the full-screen ads that came up.
  int PlayLevel(double seconds) {
    LoadingScene::PreviousScene = "OtherScene";
    MobAdsNetwork::instance->ShowInterstitial();
    int shown = 0;
    bool was = false;
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      engine->Frame();
      const bool now = Overlay() != nullptr;
      if (now && !was) ++shown;
      if (now && t > 4) Overlay()->Close();  // the parent closes it
      was = now;
    }
    return shown;
  }
};

TEST_F(AdCapTest, TheFirstLevelOfAFreshInstallShowsNoAd) {
  ASSERT_TRUE(OpenReady());
  EXPECT_EQ(PlayLevel(20), 0);
  EXPECT_FALSE(PanelShown()) << "the loading panel does not stay up";
}

TEST_F(AdCapTest, ALevelReplayedThreeTimesInAMinuteShowsAtMostOneAd) {
  // A later run on the same device: the first run's hold is over.
  ASSERT_TRUE(OpenReady());
  ty::EngineConfig again;
  again.dataDir = dataDir;
  Restart(again);
  ASSERT_TRUE(OpenReady());
  int shown = 0;
  for (int replay = 0; replay < 3; ++replay) shown += PlayLevel(18);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(PanelShown());
  // Once the interval has passed, the next level may show one again.
  RunSeconds(120);
  EXPECT_EQ(PlayLevel(8), 1);
}

TEST_F(AdCapTest, RewardedAdsAreNeverHeldBack) {
  ASSERT_TRUE(OpenReady());
  bool earned = false, failed = false;
  MobAdsNetwork::instance->ShowRewardedAd([&] { earned = true; }, [&] { failed = true; });
  engine->Frame();
  EXPECT_TRUE(Overlay());
  EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace adstest
