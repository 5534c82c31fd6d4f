// The way into the first level as a player takes it, in a window (virtual X
// display, software renderer, one core): start-up, the main menu, Play,
// world 1, level 1, through the loading screen, then driving. Measures the
// time from the frame of the level button's tap to the level's first drawn
// frame beyond the loading bar's own second, the frames around the switch,
// and the process's peak resident memory. Each walk is a fresh process: once
// with an empty data folder (a first launch), once with the one it left.
// Targets: entry <= 30 ms beyond the bar's second; peak memory <= 80 MB.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchPlay.h"
#include "bench/BenchRows.h"
#include "bench/BenchSpawn.h"
#include "engine/core/Time.h"

namespace {

using Clock = std::chrono::steady_clock;

int Walk(const std::string& dataDir, const std::string& label) {
  auto engine = bench::StartGame(false, "StartUp", 1.0 / 60, dataDir);
  if (!engine || !bench::Play(*engine, bench::kToMainMenu)) return 1;
  if (!bench::Play(*engine,
                   "tap PlayBtn\nuntil-scene Selections 5\nframes 2\ntap World1Btn\n"
                   "until-scene SubSelection 5\nframes 2\n"))
    return 1;
  // Timed from the start of the frame that holds the tap.
  struct Frame {
    double startMs, ms;
    std::string scene;
    bool drawn;
  };
  std::vector<Frame> frames;
  const auto t0 = Clock::now();
  auto last = t0;
  uint64_t presented = engine->presentedFrames();
  const char* toLevel = "tap Level1Btn\nuntil-scene World1Level1 6\nframes 2\n";
  if (!bench::Play(*engine, toLevel, nullptr, [&](double ms) {
        auto now = Clock::now();
        frames.push_back({std::chrono::duration<double, std::milli>(last - t0).count(), ms,
                          engine->activeScene().name(), engine->presentedFrames() != presented});
        presented = engine->presentedFrames();
        last = now;
      }))
    return 1;
  // The frame that opened the level, and the one that first drew it.
  size_t at = 0;
  while (at < frames.size() && frames[at].scene != "World1Level1") ++at;
  size_t drawnAt = at;
  while (drawnAt < frames.size() && !frames[drawnAt].drawn) ++drawnAt;
  if (drawnAt == frames.size()) {
    std::fprintf(stderr, "the level was never drawn\n");
    return 1;
  }
  const Frame& first = frames[drawnAt];
  const double entry = first.startMs + first.ms - 1000.0;
  double loadingWorst = 0;
  for (auto& f : frames)
    if (f.scene == "LoadingScene") loadingWorst = std::max(loadingWorst, f.ms);
  if (!bench::Play(*engine, "until-active GasBtn 3\ntap GasBtn\nwait 5\n")) return 1;
  const double next = drawnAt + 1 < frames.size() ? frames[drawnAt + 1].ms : 0.0;
  bench::Row(entry <= 30.0, "level 1 entry, " + label,
             bench::Format("%.1f ms beyond the bar's second (switch frame %.1f ms, ", entry,
                           frames[at].ms) +
                 bench::Format("first drawn frame %.1f ms, next %.1f ms, ", first.ms, next) +
                 bench::Format("worst loading frame %.1f ms)", loadingWorst),
             "<= 30 ms");
  const double mb = bench::PeakRssMb();
  bench::Row(mb <= 80.0, "peak memory, window, menu to level 1 and driving, " + label,
             bench::Format("%.1f MB", mb), "<= 80 MB");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--walk") return Walk(argv[2], argv[3]);
  bench::VirtualDisplay display;
  if (!display.ok()) return 1;
  bench::PinToOneCore();
  const std::string dir = "/tmp/truckyard-bench-entry-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  int status = 0;
  for (const char* label : {"first launch", "later launch"}) {
    std::string errors;
    bool ok = false;
    bench::SpawnUntilLine({argv[0], "--walk", dir, label}, "", &errors, &ok);
    if (!ok) {
      std::fprintf(stderr, "the walk failed:\n%s\n", errors.c_str());
      status = 1;
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
