// The loading screen: one second of game time on the bar, then the target;
// a target that cannot be opened sends the player back to level selection.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/LoadingScene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextRendering.h"
#include "engine/ui/UISystem.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

class LoadingSceneTest : public AppTest {
 protected:
  void Configure(ty::EngineConfig& cfg) override {
    // Holds a broken "World1Level2" and nothing else.
    cfg.scenesDir = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures/menu/scenes";
  }

  // A loading screen whose bar is stored a quarter full.
  void OpenLoading() {
    Register("Target", [](ty::Scene& s) { s.CreateObject("TargetMarker"); });
    Register("SubSelection", [](ty::Scene& s) { s.CreateObject("LevelButtons"); });
    Open("LoadingScene", [](ty::Scene& s) {
      ty::GameObject* canvas = MakeCanvas(s, "Canvas");
      ty::GameObject* bar = MakeRect(s, "Bar", canvas);
      auto* image = bar->AddComponent<ty::Image>();
      image->type = ty::ImageType::Filled;
      image->fillMethod = ty::FillMethod::Horizontal;
      image->SetFillAmount(0.25f);
      ty::GameObject* shown = MakeRect(s, "Loading", canvas);
      shown->SetActive(false);
      ty::GameObject* ad = MakeRect(s, "LoadingAd", canvas);
      auto* loading = s.CreateObject("Loader")->AddComponent<LoadingScene>();
      loading->fillingBar = bar;
      loading->loading = shown;
      loading->loadingAd = ad;
    });
  }
  ty::Image* Bar() { return scene().FindByName("Bar", false)->GetComponent<ty::Image>(); }
  void ExpectTargetsThatCannotOpenFallBack();
};

TEST_F(LoadingSceneTest, FillsTheBarForOneSecondThenOpensTheTarget) {
  LoadingScene::SceneName = "Target";
  LoadingScene::PreviousScene = "OtherScene";
  ty::test::LogCapture log;
  OpenLoading();
  const double start = ty::Time::time;
  engine->Frame();
  EXPECT_TRUE(ty::GameObject::Find("Loading"));
  EXPECT_FALSE(ty::GameObject::Find("LoadingAd"));

  // Linear from the stored value: half-way in time is half-way from 0.25 to 1.
  ASSERT_TRUE(engine->RunUntil([&] { return ty::Time::time - start >= 0.5; }, 2));
  EXPECT_NEAR(Bar()->fillAmount(), 0.25f + 0.75f * 0.5f, 0.02f);
  EXPECT_EQ(SceneName(), "LoadingScene");

  ASSERT_TRUE(RunUntilScene("Target", 2));
  EXPECT_NEAR(ty::Time::time - start, 1.0, 1.5 / 60);
  // The loading screen leaves the hand-off values alone.
  EXPECT_EQ(LoadingScene::SceneName, "Target");
  EXPECT_EQ(LoadingScene::PreviousScene, "OtherScene");

  // Without an ad manager each banner call says so and the screen goes on.
  std::vector<std::string> adCalls;
  for (auto& [level, text] : log.lines)
    if (text.rfind("no ad manager is running for ", 0) == 0) adCalls.push_back(text.substr(29));
  EXPECT_EQ(adCalls, (std::vector<std::string>{"ShowBanner", "HideBanner"}));
}

TEST_F(LoadingSceneTest, TheTargetOpensOnlyAfterTheBarIsFull) {
  LoadingScene::SceneName = "Target";
  OpenLoading();
  bool sawFull = false;
  while (SceneName() == "LoadingScene" && ty::Time::time < 3) {
    EXPECT_FALSE(sawFull) << "a full bar stayed up for a frame";
    engine->Frame();
    if (SceneName() == "LoadingScene") sawFull = Bar()->fillAmount() >= 1;
  }
  EXPECT_EQ(SceneName(), "Target");
}

TEST_F(LoadingSceneTest, ATargetThatCannotOpenFallsBackToLevelSelection) {
  ExpectTargetsThatCannotOpenFallBack();
}

void LoadingSceneTest::ExpectTargetsThatCannotOpenFallBack() {
  struct Case {
    const char* target;
    const char* why;
  } cases[] = {
      {"World1Level4", "no such scene"},
      {"World1Level2", "a broken scene file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LoadingScene::SceneName = c.target;
    ty::test::LogCapture log;
    OpenLoading();
    ASSERT_TRUE(RunUntilScene("SubSelection", 3));
    EXPECT_TRUE(log.Contains(std::string("LoadingScene: cannot open ") + c.target +
                             "; back to SubSelection"));
    EXPECT_EQ(LoadingScene::SceneName, c.target);
  }
}

TEST_F(LoadingSceneTest, AFailingFallbackStopsOnTheLoadingScreen) {
  LoadingScene::SceneName = "World1Level4";
  ty::test::LogCapture log;
  Open("LoadingScene",
       [](ty::Scene& s) { s.CreateObject("Loader")->AddComponent<LoadingScene>(); });
  // No bar to show still takes the second; then neither scene opens.
  engine->RunFrames(150);
  EXPECT_EQ(SceneName(), "LoadingScene");
  int tries = 0;
  for (auto& [level, text] : log.lines)
    if (text.rfind("cannot open scene ", 0) == 0) ++tries;
  EXPECT_EQ(tries, 2);
  EXPECT_TRUE(log.Contains("LoadingScene: cannot open SubSelection"));
}

// In a window the target's first pictures are made ahead while the bar fills.
// Notes how many frames the window had shown when its Start ran.
class PresentedAtStart : public ty::Component {
  TY_COMPONENT(PresentedAtStart, Component)
 public:
  int64_t presented = -1;
  void Start() override { presented = static_cast<int64_t>(ty::Engine::Get().presentedFrames()); }
};
TY_REGISTER(PresentedAtStart) { (void)t; }

class LoadingSceneWindowTest : public LoadingSceneTest {
 protected:
  void SetUp() override {
    ty::EngineConfig cfg;
    Configure(cfg);
    cfg.headless = false;  // SDL's dummy video driver under the tests
    cfg.dataDir = windowData_ = ty::test::TempDir("loading-window");
    engine = std::make_unique<ty::Engine>(cfg);
    std::string error;
    ASSERT_TRUE(engine->Init(error)) << error;
  }
  void TearDown() override {
    LoadingSceneTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(windowData_, ec);
  }
  std::string windowData_;
  // A camera and a sprite of 4 x 4 units at its centre.
  static void PictureScene(ty::Scene& s) {
    ty::GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<ty::Camera>()->orthographicSize = 5;
    auto* sprite = s.CreateObject("Sprite")->AddComponent<ty::SpriteRenderer>();
    sprite->sprite = "fixture/halves";
    sprite->size = {4, 4};
  }
};

TEST_F(LoadingSceneWindowTest, TheTargetsFirstPicturesAreMadeWhileTheBarFills) {
  Register("Picture", PictureScene);
  LoadingScene::SceneName = "Picture";
  OpenLoading();
  ty::TextureCache& cache = ty::TextureCache::Get();
  // Its sizes are read first, then its pictures planned, made and uploaded.
  for (int i = 0; i < 3; ++i) {
    engine->Frame();
    while (!cache.WaitAhead(100)) {
    }
  }
  ASSERT_EQ(SceneName(), "LoadingScene");
  const int64_t before = cache.rasterizations();
  const int side = static_cast<int>(std::lround(4 * engine->renderer().height() / 10.0f));
  EXPECT_NE(cache.Picture("fixture/halves", side, side), nullptr);
  EXPECT_EQ(cache.rasterizations(), before) << "the sprite's picture was not made ahead";
}

TEST_F(LoadingSceneWindowTest, TheTargetsFirstTextsAreRenderedWhileTheBarFills) {
  Register("Label", [](ty::Scene& s) {
    ty::GameObject* canvas = MakeCanvas(s, "Canvas");
    auto* text = MakeRect(s, "Label", canvas)->AddComponent<ty::Text>();
    text->text = "Level 1";
    text->fontSize = 40;
  });
  LoadingScene::SceneName = "Label";
  OpenLoading();
  const ty::TextTextureCache& texts = engine->ui().texts();
  const int64_t atStart = texts.renderCount();
  for (int i = 0; i < 3; ++i) {
    engine->Frame();
    while (!ty::TextureCache::Get().WaitAhead(100)) {
    }
  }
  const int64_t ahead = texts.renderCount();
  EXPECT_EQ(ahead, atStart + 1);
  ASSERT_TRUE(RunUntilScene("Label", 3));
  engine->Frame();  // the first frame that shows it
  EXPECT_EQ(texts.renderCount(), ahead) << "the first frame rendered its text again";
}

// What a scene drew as it opened is listed in the data folder (written
// behind the frames), and made ahead from that list the next time.
TEST_F(LoadingSceneWindowTest, WhatAScenesFirstFramesDrewIsMadeAheadNextTime) {
  Open("Picture", PictureScene);
  engine->RunFrames(2);
  Open("Elsewhere", [](ty::Scene& s) { s.CreateObject("Else"); });
  ty::TextureCache& cache = ty::TextureCache::Get();
  while (!cache.WaitAhead(100)) {
  }
  cache.Clear();
  cache.Prefetch("Picture");
  EXPECT_EQ(cache.madeAheadWaiting(), 1u);
  cache.Clear();
}

// What opens is the target as it was loaded when the bar began, not a
// second reading of its file.
TEST_F(LoadingSceneWindowTest, TheTargetOpensAsItWasLoadedWhenTheBarBegan) {
  int builds = 0;
  Register("Counted", [&builds](ty::Scene& s) {
    ++builds;
    s.CreateObject("CountedMarker");
  });
  LoadingScene::SceneName = "Counted";
  OpenLoading();
  ASSERT_TRUE(RunUntilScene("Counted", 3));
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(ty::GameObject::Find("CountedMarker"));
}

// The frame that opens the target has run its Awake but not its Start, so
// the loading screen stays up through it; the target is first shown in the
// next frame, after its Start.
TEST_F(LoadingSceneWindowTest, TheTargetIsFirstShownAfterItsStart) {
  Register("Started", [](ty::Scene& s) { s.CreateObject("Mark")->AddComponent<PresentedAtStart>(); });
  LoadingScene::SceneName = "Started";
  OpenLoading();
  uint64_t beforeSwitch = 0, now = engine->presentedFrames();
  ASSERT_TRUE(engine->RunUntil(
      [&] {
        beforeSwitch = now;
        now = engine->presentedFrames();
        return SceneName() == "Started";
      },
      5));
  EXPECT_GT(beforeSwitch, 0u) << "the loading screen's frames were shown";
  EXPECT_EQ(now, beforeSwitch) << "the frame that opened the target was shown";
  engine->Frame();
  EXPECT_EQ(engine->presentedFrames(), beforeSwitch + 1);
  auto* mark = ty::GameObject::Find("Mark")->GetComponent<PresentedAtStart>();
  EXPECT_EQ(mark->presented, static_cast<int64_t>(beforeSwitch)) << "Start ran after a frame showed it";
}

// In a window too, a target that cannot be loaded gives its error and falls back.
TEST_F(LoadingSceneWindowTest, ATargetThatCannotOpenFallsBackToLevelSelection) {
  ExpectTargetsThatCannotOpenFallBack();
}

}  // namespace
}  // namespace app::test
