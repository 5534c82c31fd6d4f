// Drawing the benchmark world (200 sprites, 300 UI elements) at 1280x720 with
// the software renderer. Target: p99 frame draw time <= 8 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/BenchWorld.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UISystem.h"

namespace {

// Milliseconds per draw, appended by BM_RenderFrame and sorted in place by main once the benchmark
// run is over.
std::vector<double> gSamples;

void BM_RenderFrame(benchmark::State& state) {
  auto engine = bench::StartBenchEngine();
  if (!engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  engine->RunFrames(50);
  auto& r = engine->renderer();
  auto& ui = engine->ui();
  for (auto _ : state) {
    engine->Frame();  // moves the world; not timed below
    auto t0 = std::chrono::steady_clock::now();
    r.BeginFrame();
    r.DrawWorld(*engine);
    ui.Render(r);
    ui.RenderOverlays(r);
    r.Present();
    gSamples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
}

// The fixed count keeps the library from choosing its own and rerunning the function with growing
// trial counts, whose draws would also land in gSamples.
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Stays empty if the engine did not start or a filter left the benchmark out; then no summary is
  // printed.
  if (!gSamples.empty()) {
    std::sort(gSamples.begin(), gSamples.end());
    double p50 = gSamples[gSamples.size() / 2];
    // With 600 sorted samples this is index 600 * 99 / 100 = 594, so five draws are slower.
    double p99 = gSamples[std::min(gSamples.size() - 1, gSamples.size() * 99 / 100)];
    std::printf("render 1280x720 software: p50 %.2f ms, p99 %.2f ms (target p99 <= 8 ms): %s\n", p50,
                p99, p99 <= 8.0 ? "met" : "NOT met");
  }
  return 0;
}
