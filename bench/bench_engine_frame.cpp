// The engine's whole frame in every real level scene, driven forward and
// back on its buttons as a player does (events, every component's
// FixedUpdate and Update, contact callbacks, sequences, tweens), against
// bare Box2D stepping an identical world made from what the scene built.
// One physics step per frame on both sides, windows of frames and of bare
// steps taking turns; the bare side is given everything the game set in
// Box2D before each step (see BareWorld.h) and is checked to stay in step
// with the game's world.
// Target: median window of frames <= 1.25x the median window of bare steps.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BareWorld.h"
#include "bench/BenchPlay.h"
#include "bench/BenchRows.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTarget = 1.25;
constexpr int kWindow = 50;
// Bodies further apart than this mean the two sides no longer do like work.
constexpr float kMostDrift = 0.01f;
constexpr int kRuns = 3;  // fresh engines per level, their windows pooled

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Figures {
  std::vector<double> frameMs, stepMs, frameWindows, stepWindows;
  float drift = 0;
  int64_t engineSteps = 0, bareSteps = 0;
  size_t bodies = 0, joints = 0;
};

// One drive through the level on a fresh engine, adding to the figures.
bool Drive(const std::string& level, Figures& f) {
  // A fresh engine opened on the level, so both worlds start empty.
  auto engine = bench::StartGame(true, level, 0.02);
  if (!engine) return false;
  // The copy is made at the level's first step, from the world as Box2D is
  // about to step it; after that what the game set between steps is noted
  // for the copy. Noting is not part of the frame: its time is taken off.
  bench::BareWorld bare;
  std::string error;
  double noteMs = 0;
  engine->physics().beforeWorldStep = [&](b2World& world) {
    auto t0 = Clock::now();
    if (error.empty() && !bare.NoteStep(world, error))
      std::fprintf(stderr, "%s: %s\n", level.c_str(), error.c_str());
    noteMs += Ms(t0, Clock::now());
  };
  engine->physics().afterWorldStep = [&](b2World& world) {
    auto t0 = Clock::now();
    bare.NoteStepped(world);
    noteMs += Ms(t0, Clock::now());
  };
  ty::Script script;
  const char* drive = "until-active GasBtn 3\nwait 1\ntap GasBtn\nwait 12\ntap RevBtn\nwait 12\n";
  if (!ty::Script::Parse(drive, "drive", script, error)) return false;
  ty::ScriptRunner runner(*engine, std::move(script));
  const float dt = ty::Time::fixedDeltaTime;
  auto& [frameMs, stepMs, frameWindows, stepWindows, drift, engineSteps, bareSteps, bodies,
         joints] = f;
  while (!runner.done() && !runner.failed()) {
    double window = 0;
    const int64_t stepsBefore = engine->physics().stepCount();
    for (int i = 0; i < kWindow && !runner.done(); ++i) {
      runner.Advance();
      noteMs = 0;
      auto t0 = Clock::now();
      engine->Frame();
      double ms = Ms(t0, Clock::now()) - noteMs;
      frameMs.push_back(ms);
      window += ms;
    }
    engineSteps += engine->physics().stepCount() - stepsBefore;
    frameWindows.push_back(window);
    window = 0;
    for (int64_t i = bareSteps; i < engineSteps; ++i) {
      bare.ApplyNext();
      auto t0 = Clock::now();
      bare.Step(dt);
      double ms = Ms(t0, Clock::now());
      stepMs.push_back(ms);
      window += ms;
      ++bareSteps;
    }
    stepWindows.push_back(window);
    drift = std::max(drift, bare.Drift());
  }
  engine->physics().beforeWorldStep = nullptr;
  engine->physics().afterWorldStep = nullptr;
  if (!error.empty()) return false;
  if (runner.failed()) {
    std::fprintf(stderr, "%s: %s\n", level.c_str(), runner.failure().c_str());
    return false;
  }
  bodies = bare.bodyCount();
  joints = bare.jointCount();
  return true;
}

bool RunLevel(const std::string& level) {
  Figures f;
  for (int run = 0; run < kRuns; ++run)
    if (!Drive(level, f)) return false;
  const double ratio = bench::Median(f.frameWindows) / bench::Median(f.stepWindows);
  const bool inStep = f.engineSteps == f.bareSteps && f.drift <= kMostDrift;
  char figure[320];
  std::snprintf(figure, sizeof figure,
                "%.3f (frame p50 %.3f ms p99 %.3f ms; bare step p50 %.3f ms p99 %.3f ms; "
                "%lld steps each, %zu bodies, %zu joints, drift %.1g m%s)",
                ratio, bench::Percentile(f.frameMs, 0.5), bench::Percentile(f.frameMs, 0.99),
                bench::Percentile(f.stepMs, 0.5), bench::Percentile(f.stepMs, 0.99),
                static_cast<long long>(f.engineSteps), f.bodies, f.joints,
                static_cast<double>(f.drift), inStep ? "" : ": OUT OF STEP");
  bench::Row(inStep && ratio <= kTarget,
             "engine frame / bare Box2D step, " + level + " driving forward and back", figure,
             "<= 1.25, in step");
  return true;
}

}  // namespace

// Arguments, if any, name the levels to run; all of them otherwise.
int main(int argc, char** argv) {
  bench::PinToOneCore();
  int status = 0;
  std::vector<std::string> levels(argv + 1, argv + argc);
  if (levels.empty()) levels = bench::LevelScenes();
  for (const std::string& level : levels)
    if (!RunLevel(level)) status = 1;
  return status;
}
