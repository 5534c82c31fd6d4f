// A windowed start presents its first frame before the work that frame does
// not need: the sound device and deferred work come right after it. Headless
// runs do everything at once, as they always did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/StateReset.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

class WindowStartTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine.reset();
    StateReset::RunAll();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
  void Start(bool headless, bool sound) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    dataDir = test::TempDir("window-start");
    EngineConfig cfg;
    cfg.headless = headless;
    cfg.openAudioDevice = sound;
    cfg.dataDir = dataDir;
    engine = std::make_unique<Engine>(cfg);
    std::string error;
    ASSERT_TRUE(engine->Init(error)) << error;
    engine->sceneRegistry().Register("Yard", [](Scene& s) { s.CreateObject("Empty"); });
    ASSERT_TRUE(engine->OpenScene("Yard"));
  }
  std::string dataDir;
  std::unique_ptr<Engine> engine;
};

TEST_F(WindowStartTest, DeferredWorkRunsInOrderOnceTheFirstFrameIsOut) {
  struct Case {
    bool headless;
    std::vector<int> afterInit, afterFirstFrame;
  };
  const Case cases[] = {{false, {}, {1, 2, 3}}, {true, {1, 2, 3}, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headless ? "headless" : "window");
    Start(c.headless, false);
    std::vector<int> ran;
    engine->AfterFirstFrame([&] { ran.push_back(1); });
    // Work queued by deferred work still keeps its place.
    engine->AfterFirstFrame([&] {
      ran.push_back(2);
      engine->AfterFirstFrame([&] { ran.push_back(3); });
    });
    EXPECT_EQ(ran, c.afterInit);
    engine->RequestRender();
    engine->Frame();
    EXPECT_EQ(ran, c.afterFirstFrame);
    engine->AfterFirstFrame([&] { ran.push_back(4); });  // later work runs at once
    EXPECT_EQ(ran.back(), 4);
    TearDown();
  }
}

TEST_F(WindowStartTest, ASoundAskedForBeforeTheDeviceOpensPlaysOnceItDoes) {
  Start(false, true);
  EXPECT_FALSE(engine->audio().deviceOpen()) << "the device opened before the first frame";
  auto* speaker = engine->activeScene().CreateObject("Speaker")->AddComponent<AudioSource>();
  speaker->playOnAwake = false;
  speaker->SetClip("engine_idle");
  speaker->loop = true;
  speaker->Play();
  EXPECT_TRUE(speaker->isPlaying());
  engine->Frame();
  if (!engine->audio().deviceOpen()) GTEST_SKIP() << "no dummy sound device here";
  engine->Frame();
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_EQ(engine->audio().soundingChannels(), 1);
  speaker->Stop();
  engine->Frame();
  EXPECT_EQ(engine->audio().soundingChannels(), 0);
}

}  // namespace
}  // namespace ty
