// What a window run keeps of its pictures: the rasterised pixels in the data
// folder (read back by later runs, never for an edited picture), and only
// while a scene still draws them; a size that keeps changing is drawn from a
// texture the picture has until it holds; a picture stretched far out of its
// shape still fills its area.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/RenderTestSupport.h"

namespace ty {
namespace {

namespace fs = std::filesystem;

const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#COLOR"/></svg>)";

std::string Square(const std::string& colour) {
  std::string s = kSquare;
  s.replace(s.find("COLOR"), 5, colour);
  return s;
}

// The first pixel of every picture kept in the data folder.
std::vector<uint32_t> KeptFirstPixels(const std::string& dataDir) {
  std::vector<uint32_t> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dataDir + "/pictures", ec)) {
    if (e.path().extension() != ".argb") continue;
    uint32_t px = 0;
    std::ifstream(e.path(), std::ios::binary).read(reinterpret_cast<char*>(&px), 4);
    out.push_back(px);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A window engine (SDL's dummy video driver under the tests) on one data
// folder and one assets folder, run after run.
class PictureDiskCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = test::TempDir("picture-disk-cache");
    fs::create_directories(root + "/assets/t");
  }
  void TearDown() override {
    engine.reset();
    StateReset::RunAll();
    fs::remove_all(root);
  }
  void WritePicture(const std::string& colour) {
    std::ofstream(root + "/assets/t/sq.svg") << Square(colour);
  }
  void Start(bool headless) {
    engine.reset();
    EngineConfig cfg;
    cfg.headless = headless;
    cfg.dataDir = root + "/data";
    cfg.assetsDir = root + "/assets";
    engine = std::make_unique<Engine>(cfg);
    std::string error;
    ASSERT_TRUE(engine->Init(error)) << error;
  }
  // A fresh run asking for the picture at 40x40; how many rasterisations it took.
  int64_t Run() {
    Start(false);
    TextureCache& cache = TextureCache::Get();
    const int64_t before = cache.rasterizations();
    EXPECT_NE(cache.Picture("t/sq", 40, 40), nullptr);
    return cache.rasterizations() - before;
  }
  std::string root;
  std::unique_ptr<Engine> engine;
};

TEST_F(PictureDiskCacheTest, AGrowingPictureIsDrawnFromOneItHasUntilItsSizeHolds) {
  WritePicture("ff0000");
  for (bool headless : {false, true}) {
    SCOPED_TRACE(headless ? "headless" : "window");
    Start(headless);
    TextureCache& cache = TextureCache::Get();
    SDL_Texture* small = cache.Picture("t/sq", 40, 40);
    ASSERT_NE(small, nullptr);
    const int64_t before = cache.rasterizations();
    // Each frame a step larger, as a grow tween draws it.
    for (int size : {80, 120, 160}) {
      engine->Frame();
      SDL_Texture* t = cache.Picture("t/sq", size, size);
      if (headless)
        EXPECT_NE(t, small) << "a headless frame must be drawn at its exact size";
      else
        EXPECT_EQ(t, small) << "a passing size " << size << " was rasterised";
    }
    EXPECT_EQ(cache.rasterizations() - before, headless ? 3 : 0);
    // Then it holds its size: drawn at that size after a few frames.
    SDL_Texture* held = nullptr;
    for (int frame = 0; frame < 5; ++frame) {
      engine->Frame();
      held = cache.Picture("t/sq", 160, 160);
    }
    EXPECT_NE(held, small) << "a size that holds is never drawn sharp";
    EXPECT_EQ(cache.rasterizations() - before, headless ? 3 : 1);
  }
}

TEST_F(PictureDiskCacheTest, LaterRunsReadThePixelsBackButNeverForAnEditedPicture) {
  WritePicture("ff0000");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(KeptFirstPixels(root + "/data"), std::vector<uint32_t>{0xffff0000u});
  EXPECT_EQ(Run(), 0) << "the second run rasterised instead of reading its pixels back";

  WritePicture("0000ff");
  EXPECT_EQ(Run(), 1) << "an edited picture was served the old pixels";
  EXPECT_EQ(KeptFirstPixels(root + "/data"), (std::vector<uint32_t>{0xff0000ffu, 0xffff0000u}));
}

class SceneChangeCacheTest : public test::RenderFixture {};

TEST_F(SceneChangeCacheTest, PicturesOnlyTheOldSceneDrewAreLetGoOnceTheNewOneIsUp) {
  auto build = [](const char* picture) {
    return [picture](Scene& s) {
      AddCamera(s);
      AddSprite(s, "Sprite", picture, {0, 0, 0}, {2, 2});
    };
  };
  OpenScene("Red", build("fixture/red"));
  engine->RequestRender();
  engine->Frame();
  TextureCache& cache = TextureCache::Get();
  ASSERT_EQ(cache.textureCount(), 1u);
  // As the game changes scenes: asked for in one frame, opened at its end.
  engine->sceneRegistry().Register("Blue", build("fixture/blue"));
  engine->RequestScene("Blue");
  for (int i = 0; i < 30; ++i) {
    engine->RequestRender();
    engine->Frame();
  }
  EXPECT_EQ(cache.textureCount(), 2u) << "the old scene's picture went before the new one settled";
  for (int i = 0; i < 60; ++i) {
    engine->RequestRender();
    engine->Frame();
  }
  EXPECT_EQ(cache.textureCount(), 1u) << "the old scene's picture is still held";
  const int64_t before = cache.rasterizations();
  engine->RequestRender();
  engine->Frame();
  EXPECT_EQ(cache.rasterizations(), before) << "the new scene's picture was let go";
}

}  // namespace
}  // namespace ty
