// Process start to the first presented frame: runs the game binary headless
// on the fixture scene for one drawn frame; the game logs when that frame is
// presented, measured from the moment the program was loaded. Target: <= 150 ms.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the game once; returns the start-up time it logged, or a negative value.
double RunOnce(const std::string& bin) {
  std::vector<std::string> args = {bin, "--headless", "--scene", "Fixture", "--frames", "1",
                                    "--data-dir", "/tmp/truckyard-bench-startup",
                                    "--screenshot", "/tmp/truckyard-bench-startup/first.png",
                                    "--log-level", "debug"};
  std::vector<char*> av;
  for (auto& a : args) av.push_back(a.data());
  av.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, bin.c_str(), &fa, nullptr, av.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string key = "first frame presented ";
  auto at = text.find(key);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return -1;
  return std::atof(text.c_str() + at + key.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::string bin = argc > 1 ? argv[1] : TRUCKYARD_BINARY;
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    double t = RunOnce(bin);
    if (t < 0) {
      std::fprintf(stderr, "%s did not report its first frame\n", bin.c_str());
      return 1;
    }
    ms.push_back(t);
  }
  std::sort(ms.begin(), ms.end());
  double median = ms[ms.size() / 2], worst = ms.back();
  std::printf("process start to first presented frame: median %.1f ms, worst %.1f ms (target <= 150 ms): %s\n",
              median, worst, median <= 150.0 ? "met" : "NOT met");
  return 0;
}
