#pragma once
// The player's path through the game inside a benchmark: the real engine
// started as the game starts it, scenes reached by scripted taps, every
// frame timed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/Script.h"
#include "engine/core/DataRoot.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace bench {

// The level scenes there are, in name order, so every new level is measured.
inline std::vector<std::string> LevelScenes() {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(ty::DataRoot() + "/scenes")) {
    std::string n = e.path().stem().string();
    if (n.rfind("World", 0) == 0 && n.find("Level") != std::string::npos) out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The game's engine as the game binary starts it (a window unless headless,
// sound when windowed), with start-up's network and consent settled offline.
inline std::unique_ptr<ty::Engine> StartGame(bool headless,
                                             const std::string& firstScene = "StartUp",
                                             double frameTime = 1.0 / 60,
                                             const std::string& dataDir = "") {
  ty::Log::SetLevel(ty::LogLevel::Warning);
  ty::EngineConfig cfg;
  cfg.headless = headless;
  cfg.frameTime = frameTime;
  cfg.width = 1280;
  cfg.height = 720;
  cfg.openAudioDevice = !headless;
  cfg.dataDir = dataDir.empty() ? "/tmp/truckyard-bench-" + std::to_string(getpid()) : dataDir;
  auto engine = std::make_unique<ty::Engine>(cfg);
  engine->settings().Set("consent.geography", "other");
  engine->settings().Set("url.dryRun", "1");
  std::string error;
  if (!engine->Init(error)) {
    std::fprintf(stderr, "engine did not start: %s\n", error.c_str());
    return nullptr;
  }
  engine->settings().Set("consent.geography", "other");
  engine->settings().Set("url.dryRun", "1");
  if (!engine->OpenScene(firstScene, &error)) {
    std::fprintf(stderr, "%s: %s\n", firstScene.c_str(), error.c_str());
    return nullptr;
  }
  return engine;
}

// Runs a script to its end, timing each frame (ms) into `frames` when given.
inline bool Play(ty::Engine& engine, const std::string& text, std::vector<double>* frames = nullptr,
                 const std::function<void(double ms)>& onFrame = nullptr) {
  ty::Script script;
  std::string error;
  if (!ty::Script::Parse(text, "bench", script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  ty::ScriptRunner runner(engine, std::move(script));
  for (;;) {
    runner.Advance();
    if (runner.failed()) {
      std::fprintf(stderr, "%s\n", runner.failure().c_str());
      return false;
    }
    if (runner.done()) return true;
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (frames) frames->push_back(ms);
    if (onFrame) onFrame(ms);
  }
}

// Start-up to the main menu, as a fresh install sees it.
inline const char* kToMainMenu = "until-scene MainMenu 15\nframes 2\n";
// Main menu to level 1, tap by tap.
inline const char* kMenuToLevel1 =
    "tap PlayBtn\nuntil-scene Selections 5\nframes 2\ntap World1Btn\n"
    "until-scene SubSelection 5\nframes 2\ntap Level1Btn\nuntil-scene World1Level1 6\n";

}  // namespace bench
