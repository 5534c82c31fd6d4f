// Fuzzes the scene loader with whole scene files: any text loads or fails
// with one short line, never a crash, and leaves nothing behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace {

// Builds one headless engine on the first call and returns that same engine afterwards, so dir
// counts only the first time. A failed Init aborts, since no input could be tried without an
// engine.
ty::Engine& TheEngine(const std::string& dir) {
  static std::unique_ptr<ty::Engine> engine = [&] {
    ty::Log::SetLevel(ty::LogLevel::Error);
    ty::EngineConfig cfg;
    cfg.headless = true;
    cfg.scenesDir = dir;
    cfg.prefabsDir =
        std::string(TRUCKYARD_SOURCE_DIR) + "/prefabs";  // scenes may place the real ones
    cfg.dataDir = dir + "/data";
    auto e = std::make_unique<ty::Engine>(cfg);
    std::string error;
    if (!e->Init(error)) {
      std::fprintf(stderr, "engine: %s\n", error.c_str());
      std::abort();
    }
    return e;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps fuzzers running side by side out of each other's folder.
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() /
                     ("truckyard-scene-fuzz-" + std::to_string(getpid())))
                        .string();
    std::filesystem::create_directories(d);
    return d;
  }();
  ty::Engine& engine = TheEngine(dir);
  {
    // The enclosing block closes the stream, which flushes the bytes before LoadSceneFile runs.
    // trunc drops the tail of a longer previous input.
    std::ofstream out(dir + "/Fuzzed.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ty::Scene scene("Fuzzed");
  std::string error;
  if (!ty::LoadSceneFile(engine, "Fuzzed", scene, error)) {
    // A refusal must explain itself in one non-empty line of at most 2000 bytes.
    if (error.empty() || error.find('\n') != std::string::npos || error.size() > 2000) {
      std::fprintf(stderr, "bad error line (%zu characters): %.300s\n", error.size(),
                   error.c_str());
      std::abort();
    }
    // Objects built before the failure must be gone from the scene again.
    if (!scene.roots().empty()) {
      std::fprintf(stderr, "a failed load left %zu objects\n", scene.roots().size());
      std::abort();
    }
  }
  return 0;
}
