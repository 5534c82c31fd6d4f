// truckyard-scene-format [--check] [--skip-invalid] PATH...
// Rewrites scene and prefab files (a folder stands for its *.json files, at
// any depth) in the canonical layout. --check changes nothing and lists the
// files not in that layout. --skip-invalid names files that are not JSON and
// goes on (test fixtures are broken on purpose). Exit status: 0 all in the
// layout (or rewritten), 1 --check found files to rewrite, 2 bad arguments
// or a file that cannot be read, written or parsed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sceneformat/SceneFormat.h"

namespace fs = std::filesystem;

namespace {

int Usage(const std::string& why) {
  std::cerr << "truckyard-scene-format: " << why << "\n"
            << "usage: truckyard-scene-format [--check] [--skip-invalid] FILE_OR_FOLDER...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false, skipInvalid = false;
  std::vector<fs::path> files;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--skip-invalid") {
      skipInvalid = true;
    } else if (arg.starts_with("-")) {
      return Usage("unknown option " + arg);
    } else if (fs::is_directory(arg)) {
      std::vector<fs::path> found;
      for (const auto& e : fs::recursive_directory_iterator(arg))
        if (e.is_regular_file() && e.path().extension() == ".json") found.push_back(e.path());
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(arg)) {
      files.emplace_back(arg);
    } else {
      return Usage(arg + ": no such file or folder");
    }
  }
  if (files.empty()) return Usage("no files given");

  int status = 0, unformatted = 0;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::cerr << file.string() << ": cannot be read\n";
      status = 2;
      continue;
    }
    std::string out, error;
    if (!ty::FormatSceneText(text.str(), out, error)) {
      std::cerr << file.string() << ":" << error << (skipInvalid ? " (skipped)" : "") << "\n";
      if (!skipInvalid) status = 2;
      continue;
    }
    if (out == text.str()) continue;
    ++unformatted;
    if (check) {
      std::cout << file.string() << "\n";
      continue;
    }
    std::ofstream write(file, std::ios::binary | std::ios::trunc);
    write << out;
    if (!write) {
      std::cerr << file.string() << ": cannot be written\n";
      status = 2;
    }
  }
  if (status == 0 && check && unformatted > 0) status = 1;
  return status;
}
