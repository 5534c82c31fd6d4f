// Headless play from the command line, as the tests and recordings run it:
// the game binary on every level, driven forward and back on its buttons for
// five minutes of game time at the default frame time; game seconds per
// wall-clock second, start-up included. Target: >= 1000x real time.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchPlay.h"
#include "bench/BenchRows.h"
#include "bench/BenchSpawn.h"

int main(int argc, char** argv) {
  const std::string game = argc > 1 ? argv[1] : TRUCKYARD_BINARY;
  bench::PinToOneCore();
  const std::string dir = "/tmp/truckyard-bench-play-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string script = dir + "/drive.txt";
  {
    std::ofstream out(script);
    out << "until-active GasBtn 3\n";
    for (int i = 0; i < 12; ++i) out << "tap GasBtn\nwait 12\ntap RevBtn\nwait 12\n";
  }
  constexpr double kGameSeconds = 300;
  int status = 0;
  for (const std::string& level : bench::LevelScenes()) {
    std::vector<double> rates;
    for (int round = 0; round < 3; ++round) {
      bool ok = false;
      std::string errors;
      const auto t0 = std::chrono::steady_clock::now();
      bench::SpawnUntilLine({game, "--headless", "--scene", level, "--script", script, "--seconds",
                             std::to_string(kGameSeconds), "--data-dir", dir + "/data",
                             "--log-level", "error", "--set", "url.dryRun=1"},
                            "", &errors, &ok);
      const double wall =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (!ok) {
        std::fprintf(stderr, "%s: the run failed:\n%s\n", level.c_str(), errors.c_str());
        status = 1;
        break;
      }
      rates.push_back(kGameSeconds / wall);
    }
    if (rates.empty()) continue;
    const double rate = bench::Median(rates);
    bench::Row(rate >= 1000, "headless play, " + level + ", driving",
               bench::Format("%.0fx real time (median of %.0f runs of %.0f game seconds)", rate,
                             static_cast<double>(rates.size()), kGameSeconds),
               ">= 1000x");
  }
  std::filesystem::remove_all(dir);
  return status;
}
