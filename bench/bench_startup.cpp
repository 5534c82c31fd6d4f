// Start-up as the player sees it: from spawning the game to its first
// presented frame of the start-up scene in a window (virtual X display,
// software renderer, one core), beside a bare SDL program opening the same
// window with the same driver, the two alternated.
// Targets: median <= 150 ms and <= 2x the bare program's median.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "bench/BenchSpawn.h"

int main(int argc, char** argv) {
  const std::string game = argc > 1 ? argv[1] : TRUCKYARD_BINARY;
  const std::string bare = TRUCKYARD_BARE_WINDOW;
  // The display server is not the game: it starts before the game's one core is chosen.
  bench::VirtualDisplay display;
  if (!display.ok()) return 1;
  bench::PinToOneCore();
  const std::string data = "/tmp/truckyard-bench-startup-" + std::to_string(getpid());
  const std::vector<std::string> gameArgs = {game, "--frames",    "1",    "--data-dir",
                                             data, "--log-level", "debug"};
  std::vector<double> gameMs, bareMs;
  for (int round = 0; round < 15; ++round) {
    std::string text;
    double g = bench::SpawnUntilLine(gameArgs, "first frame presented", &text);
    double b = bench::SpawnUntilLine({bare}, "first frame presented");
    if (g < 0 || b < 0) {
      std::fprintf(stderr, "%s did not present a frame:\n%s\n", g < 0 ? game.c_str() : bare.c_str(),
                   text.c_str());
      return 1;
    }
    if (round > 0) {  // the first round fills the file cache for both
      gameMs.push_back(g);
      bareMs.push_back(b);
    }
  }
  const double g = bench::Median(gameMs), b = bench::Median(bareMs);
  bench::Row(g <= 150.0 && g <= 2 * b, "start to first presented frame, window, software, one core",
             bench::Format("median %.1f ms (worst %.1f ms), bare SDL window %.1f ms", g,
                           bench::Percentile(gameMs, 1.0), b) +
                 bench::Format(", %.2fx", g / b),
             "<= 150 ms and <= 2x bare");
  return 0;
}
