// Process start to the first presented frame: runs the game binary headless
// for one frame on the fixture scene and times the whole process (start-up,
// one frame drawn and saved, exit). Target: <= 150 ms.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  std::string bin = argc > 1 ? argv[1] : TRUCKYARD_BINARY;
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    std::vector<std::string> args = {bin, "--headless", "--scene", "Fixture", "--frames", "1",
                                      "--data-dir", "/tmp/truckyard-bench-startup",
                                      "--screenshot", "/tmp/truckyard-bench-startup/first.png",
                                      "--log-level", "error"};
    std::vector<char*> av;
    for (auto& a : args) av.push_back(a.data());
    av.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, av.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", bin.c_str());
      return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s exited with status %d\n", bin.c_str(), WEXITSTATUS(status));
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  double median = ms[ms.size() / 2], worst = ms.back();
  std::printf("process start to first frame: median %.1f ms, worst %.1f ms (target <= 150 ms): %s\n",
              median, worst, median <= 150.0 ? "met" : "NOT met");
  return 0;
}
