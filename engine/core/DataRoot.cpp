/*
 * Lists possible data folders from the executable's location, picks the first that passes a disk
 * check, and keeps that answer for the whole process.
 */
#include "engine/core/DataRoot.h"

#include <SDL2/SDL.h>

#include <filesystem>

namespace ty {

namespace fs = std::filesystem;

std::vector<std::string> DataRootCandidates(const std::string& exeDir) {
  std::vector<std::string> out;
  if (!exeDir.empty()) {
    fs::path exe = fs::path(exeDir).lexically_normal();
    // Without this, "/opt/ty/bin/" would yield "/opt/ty/bin/share/truckyard", as parent_path would
    // strip only the slash.
    if (!exe.has_filename()) exe = exe.parent_path();  // "bin/" -> "bin"
    out.push_back((exe.parent_path() / "share" / "truckyard").string());
    out.push_back(exe.string());
  }
  out.push_back(TRUCKYARD_SOURCE_DIR);
  return out;
}

std::string FirstDataRoot(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    // With an error code, a missing or unreadable folder counts as no match instead of throwing.
    std::error_code ec;
    if (fs::is_directory(fs::path(c) / "assets", ec) &&
        fs::is_directory(fs::path(c) / "scenes", ec) &&
        fs::is_directory(fs::path(c) / "prefabs", ec))
      return c;
  }
  return {};
}

const std::string& DataRoot() {
  static const std::string root = [] {
    std::string exeDir;
    if (char* p = SDL_GetBasePath()) {
      exeDir = p;
      SDL_free(p);
    }
    std::string found = FirstDataRoot(DataRootCandidates(exeDir));
    // When no candidate qualifies, the source folder is returned even though its check failed.
    return found.empty() ? std::string(TRUCKYARD_SOURCE_DIR) : found;
  }();
  return root;
}

}  // namespace ty
