// The main thread never waits on the network: the frame time (update and
// draw of the benchmark world) with a feed request that gets no answer and
// ten picture downloads trickling in, against the same frames with nothing
// in flight. Target: p99 under load at most 1.1x the idle p99.
//
// Idle and loaded windows alternate so that a busy machine slows both alike,
// and each side's p99 is taken over all its windows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchWorld.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UISystem.h"
#include "platform/http/HttpClient.h"
#include "tests/support/LoopbackServer.h"

namespace {

constexpr int kDownloads = 10;
constexpr int kWindowFrames = 200;
constexpr int kRounds = 9;

std::vector<double> gIdle, gLoaded;
int gArrived = 0;
double gBusyShare = 0;  // loaded frames that began with all eleven transfers under way

double Percentile(std::vector<double> v, int pct) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * pct / 100)];
}

double TimedFrame(ty::Engine& engine) {
  const auto t0 = std::chrono::steady_clock::now();
  engine.Frame();
  auto& r = engine.renderer();
  r.BeginFrame();
  r.DrawWorld(engine);
  engine.ui().Render(r);
  engine.ui().RenderOverlays(r);
  r.Present();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Real time has to pass for transfers to move: frames come at about the
// game's own pace in both windows alike.
void Pace() {
  std::this_thread::sleep_for(std::chrono::milliseconds(4));
}

// Lets every transfer end (answers handed over) so an idle window is idle.
void Drain(ty::Engine& engine) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ty::HttpClient::InFlight() > 0 && std::chrono::steady_clock::now() < guard) {
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void BM_FramesWithTheNetworkBusy(benchmark::State& state) {
  ty::test::LoopbackServer server;
  server.Slow("/feed");
  // 512x512 pictures at 16 KiB every 10 ms: each takes about 160 ms, so the
  // downloads are restarted through the window and ten stay under way.
  const std::string picture = ty::test::Answer(200, ty::test::BmpPicture(512, 512));
  for (int i = 0; i < kDownloads; ++i)
    server.Trickle("/icon" + std::to_string(i), picture, 16 * 1024, 10);

  auto engine = bench::StartBenchEngine();
  if (!engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  engine->RunFrames(100);
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      Drain(*engine);
      std::vector<double> idle, loaded;
      for (int f = 0; f < kWindowFrames; ++f) {
        idle.push_back(TimedFrame(*engine));
        Pace();
      }

      // The feed request outlasts the window and is cut by its time-out.
      ty::HttpOptions feedOptions;
      feedOptions.timeoutSeconds = 1.5;
      ty::HttpClient::GetText(server.Url("/feed"), {}, feedOptions);
      std::vector<ty::HttpHandle> downloads(kDownloads);
      for (int f = 0; f < kWindowFrames; ++f) {
        for (int i = 0; i < kDownloads; ++i)
          if (!downloads[i] || downloads[i]->Done()) {
            if (downloads[i] && downloads[i]->result().ok) ++gArrived;
            downloads[i] = ty::HttpClient::GetImage(server.Url("/icon" + std::to_string(i)));
          }
        if (ty::HttpClient::Running() >= kDownloads + 1) gBusyShare += 1;
        loaded.push_back(TimedFrame(*engine));
        Pace();
      }
      gIdle.insert(gIdle.end(), idle.begin(), idle.end());
      gLoaded.insert(gLoaded.end(), loaded.begin(), loaded.end());
    }
  }
  Drain(*engine);
  ty::HttpClient::Shutdown();
}

BENCHMARK(BM_FramesWithTheNetworkBusy)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gIdle.empty() || gLoaded.empty()) return 0;
  const double idle = Percentile(gIdle, 99), loaded = Percentile(gLoaded, 99);
  const double ratio = loaded / idle;
  std::printf("%d pictures arrived; %.0f%% of loaded frames began with every transfer under way\n",
              gArrived, 100 * gBusyShare / static_cast<double>(gLoaded.size()));
  std::printf(
      "frame p50 idle %.2f ms, loaded %.2f ms; p99 idle %.2f ms, with a slow feed and %d downloads "
      "%.2f ms: %.2fx (target <= 1.1x): %s\n",
      Percentile(gIdle, 50), Percentile(gLoaded, 50), idle, kDownloads, loaded, ratio,
      ratio <= 1.1 ? "met" : "NOT met");
  return 0;
}
