#pragma once
// Starting a program as a player's launcher does, timed from the spawn.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Runs args, reading its error output; returns the milliseconds from the
// spawn to the moment `line` appeared there, or a negative value when it
// never did or the program failed. The whole output lands in `text`.
inline double SpawnUntilLine(const std::vector<std::string>& args, const std::string& line,
                             std::string* text = nullptr, bool* exitedOk = nullptr) {
  std::vector<std::string> copy = args;
  std::vector<char*> av;
  for (auto& a : copy) av.push_back(a.data());
  av.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, av[0], &fa, nullptr, av.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  std::string all;
  double ms = -1;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    all.append(buf, static_cast<size_t>(n));
    if (ms < 0 && all.find(line) != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count();
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (text) *text = all;
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (exitedOk) *exitedOk = ok;
  if (!ok) return -1;
  return ms;
}

}  // namespace bench
