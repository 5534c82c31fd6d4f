/*
 * Writes levelled text lines to stderr, to an optional file and to an optional callback. One mutex
 * covers the level, the file handle and the callback, so settings can change while other threads
 * write. Write tests the level first, so a dropped line reaches none of the three.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace ty::Log {
namespace {
std::mutex gMutex;  // lines may come from network threads
LogLevel gLevel = LogLevel::Info;
FILE* gFile = nullptr;
Sink gSink = nullptr;
void* gSinkUser = nullptr;

const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}
}  // namespace

void SetLevel(LogLevel level) { std::lock_guard lock(gMutex); gLevel = level; }
LogLevel GetLevel() { std::lock_guard lock(gMutex); return gLevel; }

bool ParseLevel(std::string_view t, LogLevel& out) {
  if (t == "debug") out = LogLevel::Debug;
  else if (t == "info") out = LogLevel::Info;
  else if (t == "warning") out = LogLevel::Warning;
  else if (t == "error") out = LogLevel::Error;
  else return false;
  return true;
}

void SetFile(const std::string& path) {
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  // If the file cannot be opened gFile is null, and lines go on to stderr and the sink alone.
  gFile = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void SetSink(Sink sink, void* user) {
  std::lock_guard lock(gMutex);
  gSink = sink;
  gSinkUser = user;
}

void Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(gMutex);
  if (level < gLevel) return;
  const char* p = Prefix(level);
  std::fprintf(stderr, "%s%.*s\n", p, static_cast<int>(text.size()), text.data());
  if (gFile) {
    std::fprintf(gFile, "%s%.*s\n", p, static_cast<int>(text.size()), text.data());
    std::fflush(gFile);
  }
  // The sink runs with gMutex held, and std::mutex is not recursive, so a sink must not call back
  // into Log.
  if (gSink) gSink(level, text, gSinkUser);
}

}  // namespace ty::Log
