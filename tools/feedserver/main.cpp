// truckyard-feed-server [--dir DIR] [--port N] [--port-file F]
// Serves the development cross-promotion feed until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "tools/feedserver/FeedServer.h"

namespace {

constexpr int kDefaultPort = 8642;

constexpr const char* kUsage =
    "usage: truckyard-feed-server [--dir DIR] [--port N] [--port-file F]\n";

int Usage(const std::string& problem) {
  std::cerr << "truckyard-feed-server: " << problem << "\n" << kUsage;
  return 2;
}

// Written under a temporary name and renamed, so a reader never sees half a number.
bool WritePortFile(const std::filesystem::path& file, int port) {
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << port << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = TRUCKYARD_FEED_DIR;
  int port = kDefaultPort;
  bool portGiven = false;
  std::filesystem::path portFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "Serves DIR (default " << TRUCKYARD_FEED_DIR << ") on 127.0.0.1, port "
                << kDefaultPort << " unless taken.\n";
      return 0;
    }
    if (arg != "--dir" && arg != "--port" && arg != "--port-file")
      return Usage("unknown argument " + arg);
    if (i + 1 >= argc) return Usage(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--dir") {
      dir = value;
    } else if (arg == "--port-file") {
      portFile = value;
    } else {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
        return Usage("--port needs a number from 0 to 65535, not " + value);
      portGiven = true;
    }
  }

  // Blocked before any thread starts, so every thread inherits the mask and
  // the signals arrive only at sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ty::tools::FeedServer server;
  if (!server.Start(dir, port)) {
    // Only the default port gives way; a port asked for by name is kept or fails.
    if (!(server.portInUse() && !portGiven && server.Start(dir, 0))) {
      std::cerr << "feed server: " << server.error() << "\n";
      return 1;
    }
    std::cout << "feed server: port " << port << " is taken, using " << server.port()
              << " instead\n";
  }
  if (!portFile.empty() && !WritePortFile(portFile, server.port())) {
    std::cerr << "feed server: cannot write the port file " << portFile.string() << "\n";
    return 1;
  }
  std::cout << "feed server: serving " << server.folder().string() << " on " << server.BaseUrl()
            << std::endl;

  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  server.Stop();
  if (!portFile.empty()) {
    std::error_code ec;
    std::filesystem::remove(portFile, ec);
  }
  std::cout << "feed server: stopped" << std::endl;
  return 0;
}
