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

inline double Median(const std::vector<double>& v) { return Percentile(v, 0.5); }

// Keeps this process (and what it starts from now on) on the core it runs on.
inline void PinToOneCore() {
  int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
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
