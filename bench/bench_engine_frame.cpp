// The engine's whole frame (input, the fixed step with FixedUpdate and
// contacts, Update, sequences, tweens, LateUpdate) against stepping the same
// Box2D world alone. Target: the engine frame costs at most 1.25x the bare step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cstdio>

#include "bench/BenchWorld.h"

namespace {

double gEngineNs = 0, gBareNs = 0;

void BM_EngineFrame(benchmark::State& state) {
  auto engine = bench::StartBenchEngine();
  if (!engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  engine->RunFrames(100);  // let the pile get going
  auto t0 = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    engine->Frame();
    ++n;
  }
  gEngineNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_Box2DAlone(benchmark::State& state) {
  auto world = bench::BuildBareWorld();
  for (int i = 0; i < 100; ++i) world->Step(0.02f, 8, 3);
  auto t0 = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    world->Step(0.02f, 8, 3);
    ++n;
  }
  gBareNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
}

BENCHMARK(BM_Box2DAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

// The ratio comes from interleaved windows, each side's fastest window: a
// busy machine slows both sides alike, and the minimum is the least noisy.
double FastestWindowRatio() {
  auto engine = bench::StartBenchEngine();
  auto world = bench::BuildBareWorld();
  if (!engine) return 0;
  for (int i = 0; i < 100; ++i) {
    engine->Frame();
    world->Step(0.02f, 8, 3);
  }
  double bestEngine = 1e30, bestBare = 1e30;
  constexpr int kWindow = 100;
  for (int round = 0; round < 20; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kWindow; ++i) engine->Frame();
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kWindow; ++i) world->Step(0.02f, 8, 3);
    auto t2 = std::chrono::steady_clock::now();
    bestEngine = std::min(bestEngine, std::chrono::duration<double, std::nano>(t1 - t0).count() / kWindow);
    bestBare = std::min(bestBare, std::chrono::duration<double, std::nano>(t2 - t1).count() / kWindow);
  }
  std::printf("fastest window: engine frame %.1f us, bare Box2D step %.1f us\n", bestEngine / 1000,
              bestBare / 1000);
  return bestEngine / bestBare;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gBareNs > 0 && gEngineNs > 0)
    std::printf("mean: engine frame / bare Box2D step = %.3f\n", gEngineNs / gBareNs);
  double ratio = FastestWindowRatio();
  std::printf("engine frame / bare Box2D step = %.3f (target <= 1.25): %s\n", ratio,
              ratio > 0 && ratio <= 1.25 ? "met" : "NOT met");
  return 0;
}
