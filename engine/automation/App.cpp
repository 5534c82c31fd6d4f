/*
 * Runs the game from its command line and turns the outcome into an exit status. Arguments and
 * script are checked before the engine exists, so bad input ends with status 2 and nothing
 * started. The settings then go in, the scene opens, and the optional script runner and monkey
 * hook themselves into the engine's frames. The loop advances the script, tests the end conditions
 * and runs one frame, until a condition holds.
 */
#include "engine/automation/App.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/Monkey.h"
#include "engine/automation/Options.h"
#include "engine/automation/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace ty {

namespace {

constexpr int kExitOk = 0, kExitFailed = 1, kExitUsage = 2;

int Usage(const std::string& error) {
  std::fprintf(stderr, "truckyard: %s\n%s\n", error.c_str(), UsageLine());
  return kExitUsage;
}

}  // namespace

int RunApp(int argc, char** argv) {
  AppOptions opt;
  std::string error;
  // An argc of 0 gives an empty list, as there is no program name to skip.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!ParseArgs(args, opt, error)) return Usage(error);
  if (opt.help) {
    std::printf("%s\n", UsageLine());
    return kExitOk;
  }
  if (opt.logLevel) Log::SetLevel(*opt.logLevel);

  // The whole script is read before anything runs.
  std::unique_ptr<Script> script;
  if (!opt.script.empty()) {
    script = std::make_unique<Script>();
    // Trying the file here gives an unreadable path the usage line as well; errors inside the
    // script print just their own message.
    if (!std::ifstream(opt.script)) return Usage("script " + opt.script + ": cannot be read");
    if (!Script::Load(opt.script, *script, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kExitUsage;
    }
  }

  EngineConfig cfg;
  cfg.headless = opt.headless;
  cfg.realtime = opt.realtime;
  cfg.frameTime = opt.frameTime;
  cfg.width = opt.width;
  cfg.height = opt.height;
  cfg.dataDir = opt.dataDir;
  cfg.scenesDir = opt.scenesDir;
  cfg.prefabsDir = opt.prefabsDir;
  cfg.openAudioDevice = !opt.headless;
  std::vector<std::pair<std::string, std::string>> settings;
  if (!SplitSets(opt, cfg, settings, error)) return Usage(error);

  Engine engine(cfg);
  // Before Init so start-up code sees them, after it so no default wins.
  for (auto& [k, v] : settings) engine.settings().Set(k, v);
  if (!engine.Init(error)) {
    Log::Error(error);
    return kExitFailed;
  }
  for (auto& [k, v] : settings) engine.settings().Set(k, v);

  if (!engine.OpenScene(opt.scene)) return kExitFailed;  // the engine has logged why

  std::unique_ptr<ScriptRunner> runner;
  if (script) runner = std::make_unique<ScriptRunner>(engine, std::move(*script));
  std::unique_ptr<Monkey> monkey;
  if (opt.monkey >= 0) monkey = std::make_unique<Monkey>(engine, static_cast<uint64_t>(opt.monkey));

  const bool limited = opt.frames >= 0 || opt.seconds >= 0;
  int status = kExitOk;
  int64_t frames = 0;
  for (;;) {
    // The script moves before the limits are tested, so with --frames 0 its commands that need no
    // frame still run.
    if (runner) {
      runner->Advance();
      if (runner->failed()) break;
      if (runner->done() && opt.headless && !limited) break;
    }
    if (opt.frames >= 0 && frames >= opt.frames) break;
    // Sixty steps of 1/60 can sum to just under 1; the tolerance keeps --seconds 1 from running an
    // extra frame.
    if (opt.seconds >= 0 && Time::time + 1e-9 >= opt.seconds) break;
    if (engine.quitRequested()) break;
    engine.Frame();
    ++frames;
  }
  if (runner && runner->failed()) {
    Log::Error(runner->failure());
    status = kExitFailed;
  } else if (runner && !runner->done()) {
    Log::Warning("the run ended before the script did (at line " + std::to_string(runner->line()) + ")");
  }
  runner.reset();
  if (monkey) std::printf("%s\n", monkey->Summary().c_str());
  monkey.reset();

  if (!opt.screenshot.empty()) {
    // The picture needs a rendered frame after the loop, so --frames 10 with a screenshot can run
    // an eleventh.
    engine.RequestRender();
    engine.Frame();
    if (!engine.renderer().SavePNG(opt.screenshot)) {
      Log::Error("cannot write the screenshot " + opt.screenshot + ": " + SDL_GetError());
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace ty
