// The engine's whole frame (input, the fixed step with FixedUpdate and
// contacts, Update, sequences, tweens, LateUpdate) against stepping the same
// Box2D world alone. Target: the engine frame costs at most 1.25x the bare step.
#include <benchmark/benchmark.h>

#include <chrono>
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gBareNs > 0 && gEngineNs > 0) {
    double ratio = gEngineNs / gBareNs;
    std::printf("engine frame / bare Box2D step = %.3f (target <= 1.25): %s\n", ratio,
                ratio <= 1.25 ? "met" : "NOT met");
  }
  return 0;
}
