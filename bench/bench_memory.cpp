// Peak resident memory of a process that opens the benchmark world, runs and
// draws it. Target: <= 80 MB.
#include <sys/resource.h>

#include <cstdio>

#include "bench/BenchWorld.h"

int main() {
  auto engine = bench::StartBenchEngine();
  if (!engine) {
    std::fprintf(stderr, "engine did not start\n");
    return 1;
  }
  for (int i = 0; i < 300; ++i) {
    engine->RequestRender();
    engine->Frame();
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  double mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  std::printf("peak resident memory with the benchmark world: %.1f MB (target <= 80 MB): %s\n", mb,
              mb <= 80.0 ? "met" : "NOT met");
  return 0;
}
