#pragma once
// A small static HTTP/1.1 server for development: it serves the files of one
// folder on 127.0.0.1 so the game's cross-promotion feed and its icons can be
// fetched without the real feed server.
//
//   ty::tools::FeedServer server;
//   if (!server.Start("tools/feed", 0)) std::cerr << server.error();
//   ... GET server.BaseUrl() + "/feed.json" ...
//
// - GET and HEAD only (anything else 405); one request per connection.
// - Only regular files below the folder are served; a path that leaves it
//   (dot segments, symlinks pointing outside, NUL) is 404, as is "/".
// - *.json files have every "${BASE}" replaced by BaseUrl(), so a feed can
//   point at whatever port the server got.
// - GET or HEAD under "/hit/NAME" answers 204 and counts the hit for NAME.
// - Each connection has its own thread, so a slow client blocks no other;
//   request heads are capped in size and time.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace ty::tools {

class FeedServer {
 public:
  static constexpr std::size_t kMaxRequestHead = 16 * 1024;
  static constexpr int kMaxConnections = 64;

  FeedServer() = default;
  // Starts at once; check running() and error().
  FeedServer(const std::filesystem::path& folder, int port);
  ~FeedServer();
  FeedServer(const FeedServer&) = delete;
  FeedServer& operator=(const FeedServer&) = delete;

  // Listens on 127.0.0.1:port (0: any free port) and serves `folder`, which
  // must be a directory. False, with error() set, when it cannot; a server
  // that is already running is stopped first.
  bool Start(const std::filesystem::path& folder, int port);
  // Closes the listener and every open connection and joins all threads.
  void Stop();

  bool running() const { return listenFd_ >= 0; }
  int port() const { return port_; }
  std::string BaseUrl() const;
  const std::filesystem::path& folder() const { return root_; }
  const std::string& error() const { return error_; }
  // True when the last Start failed because the port was taken.
  bool portInUse() const { return portInUse_; }

  // How many requests reached /hit/NAME since Start.
  int Hits(const std::string& name) const;

 private:
  struct Connection {
    std::thread thread;
    std::atomic<bool> finished{false};
  };
  struct Response;

  void AcceptLoop();
  void Serve(int fd);
  Response Answer(const std::string& head);
  Response ServeFile(const std::string& relative);
  Response CountHit(const std::string& name);
  bool Send(int fd, const Response& r, bool withBody);
  void ReapFinished(bool all);
  // Waits until fd is ready for `events`; false when the server stops, the
  // deadline passes or poll fails.
  bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) const;

  std::filesystem::path root_;
  int listenFd_ = -1;
  int port_ = 0;
  // Written once by Stop(); every poll also watches the read end, so all
  // threads wake at once.
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::list<Connection> connections_;  // accept thread only, until Stop joins it
  std::string error_;
  bool portInUse_ = false;

  mutable std::mutex hitsMutex_;
  std::map<std::string, int> hits_;
};

}  // namespace ty::tools
