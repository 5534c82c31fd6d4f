#pragma once
// The command line of the game binary.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace ty {

struct EngineConfig;

struct AppOptions {
  std::string scene = "StartUp";
  std::string dataDir, scenesDir, prefabsDir;
  bool headless = false;
  bool realtime = false;
  double frameTime = 1.0 / 60;
  int frames = -1;     // -1: no frame limit
  double seconds = -1;  // -1: no time limit
  std::string script, screenshot;
  long long monkey = -1;  // --monkey SEED; -1: none
  int width = 1280, height = 720;
  std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE, in order
  std::optional<LogLevel> logLevel;
  bool help = false;
};

// The one-line summary printed with every argument error.
const char* UsageLine();

// Reads the arguments after the program name. False with a message when they
// are bad (the binary then exits with status 2).
bool ParseArgs(const std::vector<std::string>& args, AppOptions& out, std::string& error);

// Sorts the --set pairs: "Type.field" of a registered component type becomes
// a field override of the config, anything else ("section.key") a setting.
// False with a message when the type has no such field.
bool SplitSets(const AppOptions& options, EngineConfig& config,
               std::vector<std::pair<std::string, std::string>>& settings, std::string& error);

}  // namespace ty
