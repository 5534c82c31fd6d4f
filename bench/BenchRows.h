#pragma once
// What every benchmark shares: the printed row of a figure against its
// target, percentiles, one core, and a display that needs no hardware.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// One line per figure: "MET" or "NOT MET", what was measured, the target.
inline void Row(bool met, const std::string& what, const std::string& figure,
                const std::string& target) {
  std::printf("%-8s %s: %s (target %s)\n", met ? "MET" : "NOT MET", what.c_str(), figure.c_str(),
              target.c_str());
  std::fflush(stdout);
}

inline std::string Format(const char* fmt, double a, double b = 0, double c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

inline double Median(const std::vector<double>& v) {
  return Percentile(v, 0.5);
}

// Idle jiffies per core from /proc/stat.
inline std::vector<long long> IdlePerCore() {
  std::vector<long long> out;
  FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return out;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    int cpu = 0;
    long long v[8] = {};
    if (std::sscanf(line, "cpu%d %lld %lld %lld %lld %lld", &cpu, &v[0], &v[1], &v[2], &v[3],
                    &v[4]) == 6)
      out.push_back(v[3] + v[4]);
  }
  std::fclose(f);
  return out;
}

// Keeps this process (and what it starts from now on) on one core: the one
// that was idlest over a short look, so other work on a shared machine
// disturbs the figures least.
inline void PinToOneCore() {
  std::vector<long long> a = IdlePerCore();
  usleep(300000);
  std::vector<long long> b = IdlePerCore();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  int best = sched_getcpu();
  long long bestIdle = -1;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (CPU_ISSET(i, &allowed) && b[i] - a[i] > bestIdle) {
      bestIdle = b[i] - a[i];
      best = static_cast<int>(i);
    }
  if (best < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(best, &set);
  sched_setaffinity(0, sizeof set, &set);
}

inline double PeakRssMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// A virtual X display of our own for the window benchmarks, gone with this
// object. The window is drawn by SDL's software renderer with framebuffer
// acceleration and vsync off: what a player without a GPU gets.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      std::fprintf(stderr, "Xvfb did not start (scripts/install-deps installs it)\n");
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    SoftwareWindowEnv();
    ok_ = true;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  bool ok() const { return ok_; }

  static void SoftwareWindowEnv() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    setenv("SDL_RENDER_VSYNC", "0", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

}  // namespace bench
