/*
 * Serves canned HTTP replies to code under test and counts the requests for each path. One thread
 * accepts connections and gives each its own thread, which reads the request head, looks up the
 * path and sends the stored bytes. Routes, hit counts, pacing and the stop flag are shared between
 * these threads and the test, all under one mutex, so routes can be added while the server runs.
 * Destruction raises the flag, wakes waiting connections and joins the threads. Free functions
 * build replies, find a port without a listener and make a picture to serve.
 */
#pragma once
// A real HTTP server on a loopback port for tests, with fixed answers by
// path. A "slow" path holds its connection until the server stops; one
// thread per connection, so a slow answer blocks no other.
#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ty::test {

// Extra headers are inserted as they are, so each must end in its own CRLF. Without a length, the
// client can only tell the end of the body by the connection closing.
inline std::string Answer(int status, const std::string& body, const std::string& headers = "",
                   bool withLength = true) {
  std::string r = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n" + headers;
  if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

inline std::string Redirect(const std::string& to) { return Answer(302, "", "Location: " + to + "\r\n"); }

class LoopbackServer {
 public:
  LoopbackServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0 in the zeroed address, so the system picks a free one, and getsockname
    // reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 32);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    accepter_ = std::thread([this] { Accept(); });
  }
  ~LoopbackServer() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    // Only the accepting thread adds to connections_, so once it has ended the list can be walked
    // without a lock.
    accepter_.join();
    for (auto& t : connections_) t.join();
    close(fd_);
  }
  void Route(const std::string& path, std::string answer) {
    std::lock_guard lock(m_);
    routes_[path] = std::move(answer);
  }
  void Slow(const std::string& path) { Route(path, "<slow>"); }
  // Sends the answer `chunk` bytes at a time with a pause after each, so
  // that the transfer stays under way for a while.
  void Trickle(const std::string& path, std::string answer, size_t chunk, int pauseMs) {
    Route(path, std::move(answer));
    std::lock_guard lock(m_);
    trickle_[path] = {chunk, pauseMs};
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Looking up an unknown path inserts a zero, so this cannot be const.
  int Hits(const std::string& path) {
    std::lock_guard lock(m_);
    return hits_[path];
  }

 private:
  void Accept() {
    for (;;) {
      {
        std::lock_guard lock(m_);
        if (stop_) return;
      }
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms limit brings the loop back to the stop flag; a bare accept could block forever.
      if (poll(&p, 1, 20) <= 0) continue;
      int c = accept(fd_, nullptr, nullptr);
      if (c >= 0) connections_.emplace_back([this, c] { Serve(c); });
    }
  }
  void Serve(int c) {
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
    }
    std::string path;
    // The path is what lies between the first two spaces, query included: "GET /a?v=1 HTTP/1.1"
    // looks up "/a?v=1".
    if (auto sp = req.find(' '); sp != std::string::npos)
      path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
    std::string answer;
    std::pair<size_t, int> pace{0, 0};
    {
      std::unique_lock lock(m_);
      ++hits_[path];
      if (auto t = trickle_.find(path); t != trickle_.end()) pace = t->second;
      auto it = routes_.find(path);
      answer = it == routes_.end() ? Answer(404, "none") : it->second;
      if (answer == "<slow>") {
        // Waiting releases the mutex, so other connections are served meanwhile. The hit is
        // already counted.
        cv_.wait(lock, [this] { return stop_; });
        answer.clear();
      }
    }
    size_t sent = 0;
    while (sent < answer.size()) {
      // A chunk of 0 means everything at once. A 10-byte answer with chunk 4 goes out as 4, 4 and
      // 2.
      const size_t want = pace.first ? std::min(pace.first, answer.size() - sent) : answer.size() - sent;
      ssize_t n = send(c, answer.data() + sent, want, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
      if (pace.first) {
        std::unique_lock lock(m_);
        // True here means the server is stopping, which cuts the pause and the transfer short.
        if (cv_.wait_for(lock, std::chrono::milliseconds(pace.second), [this] { return stop_; })) break;
      }
    }
    close(c);
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread accepter_;
  std::vector<std::thread> connections_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::map<std::string, std::string> routes_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::pair<size_t, int>> trickle_;
};

// A loopback port nobody listens on: a socket is bound to a free one and
// closed again.
inline int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A BMP of the given size, made in memory.
inline std::string BmpPicture(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
  // One byte per pixel, with w + 4 covering row padding and 4096 the headers and palette.
  std::vector<char> buf(static_cast<size_t>(w + 4) * h + 4096);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  // The 0 keeps the stream open, so its position can still be read as the file size.
  SDL_SaveBMP_RW(s, rw, 0);
  const auto size = static_cast<size_t>(SDL_RWtell(rw));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buf.data(), size);
}

}  // namespace ty::test
