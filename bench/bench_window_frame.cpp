// The windowed frame as a player without a GPU gets it: the game started as
// the binary starts it, in a 1280x720 window on a virtual X display, SDL's
// software renderer, vsync off, on one core. The main menu reached from
// start-up, then every level scene driven forward and back on its own
// buttons; each frame (events, logic, physics, drawing, presenting) is timed.
// Target: p99 <= 8 ms in every scene.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchPlay.h"
#include "bench/BenchRows.h"

namespace {

constexpr double kTargetMs = 8.0;

void Report(const std::string& scene, const std::vector<double>& ms) {
  double p50 = bench::Percentile(ms, 0.5), p99 = bench::Percentile(ms, 0.99);
  bench::Row(p99 <= kTargetMs, "windowed frame " + scene + ", 1280x720 software, one core",
             bench::Format("p50 %.2f ms, p99 %.2f ms over %.0f frames", p50, p99,
                           static_cast<double>(ms.size())),
             "p99 <= 8 ms");
}

}  // namespace

int main() {
  // The display server is not the game: it starts before the game's one core is chosen.
  bench::VirtualDisplay display;
  if (!display.ok()) return 1;
  bench::PinToOneCore();
  auto engine = bench::StartGame(false);
  if (!engine || !bench::Play(*engine, bench::kToMainMenu)) return 1;
  std::vector<double> menu;
  if (!bench::Play(*engine, "wait 1\nframes 600\n", &menu)) return 1;
  Report("MainMenu", menu);
  for (const std::string& level : bench::LevelScenes()) {
    std::string error;
    if (!engine->OpenScene(level, &error)) {
      std::fprintf(stderr, "%s: %s\n", level.c_str(), error.c_str());
      return 1;
    }
    std::vector<double> ms;
    if (!bench::Play(*engine, "until-active GasBtn 3\nwait 1\n") ||
        !bench::Play(*engine, "tap GasBtn\nframes 300\ntap RevBtn\nframes 300\n", &ms))
      return 1;
    Report(level, ms);
  }
  return 0;
}
