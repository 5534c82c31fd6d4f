#pragma once
// A headless engine for one test, with its own data dir, and a scene built in
// code. Tests run in parallel processes, or shuffled in one; each gets its own
// temporary folder, and the class-level state of every layer starts fresh
// with each engine and is wiped again when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/StateReset.h"

namespace ty::test {

inline std::string TempDir(const std::string& tag) {
  auto base = std::filesystem::temp_directory_path() /
              ("truckyard-test-" + tag + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(&tag) & 0xffff));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base.string();
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }
  void TearDown() override {
    engine.reset();
    StateReset::RunAll();
    std::error_code ec;
    for (const auto& dir : dataDirs_) std::filesystem::remove_all(dir, ec);
  }

  void StartEngine(EngineConfig cfg = {}) {
    engine.reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir = TempDir(std::string(info->test_suite_name()) + "." + info->name());
    dataDirs_.push_back(dataDir);  // a restarted engine gets a new one; all go at the end
    cfg.headless = true;
    if (cfg.dataDir.empty()) cfg.dataDir = dataDir;
    engine = std::make_unique<Engine>(cfg);
    std::string error;
    ASSERT_TRUE(engine->Init(error)) << error;
  }

  // Registers and opens a scene built by fn.
  void OpenScene(const std::string& name, std::function<void(Scene&)> fn) {
    engine->sceneRegistry().Register(name, std::move(fn));
    std::string error;
    ASSERT_TRUE(engine->OpenScene(name, &error)) << error;
  }

  Scene& scene() { return engine->activeScene(); }

  std::unique_ptr<Engine> engine;
  std::string dataDir;

 private:
  std::vector<std::string> dataDirs_;
};

// Lets debug lines through while alive.
struct DebugLines {
  LogLevel was = Log::GetLevel();
  DebugLines() { Log::SetLevel(LogLevel::Debug); }
  ~DebugLines() { Log::SetLevel(was); }
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() { Log::SetSink(&LogCapture::Sink, this); }
  ~LogCapture() { Log::SetSink(nullptr, nullptr); }
  std::vector<std::pair<LogLevel, std::string>> lines;
  bool Contains(const std::string& text) const {
    for (auto& [l, t] : lines)
      if (t.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  static void Sink(LogLevel l, std::string_view t, void* self) {
    static_cast<LogCapture*>(self)->lines.emplace_back(l, std::string(t));
  }
};

}  // namespace ty::test
