/*
 * Answers HTTP requests out of one folder, using non-blocking sockets and a thread per client.
 * Start binds the listener, opens a wake pipe and launches the accept thread. A connection thread
 * reads the request head in Serve, lets Answer turn it into a Response, writes that with Send and
 * closes the socket. Waits on a client go through WaitFor, which also watches the wake pipe, so
 * Stop can end them by writing one byte. The connection list belongs to the accept thread, while
 * the hit counts are shared under a mutex.
 */
#include "tools/feedserver/FeedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace ty::tools {

namespace {

using Clock = std::chrono::steady_clock;

// A client gets this long to send its request head, and each chunk of the
// answer may wait this long for the client to read.
constexpr auto kHeadTimeout = std::chrono::seconds(10);
constexpr auto kSendTimeout = std::chrono::seconds(30);
// After answering, unread input is drained for a moment so closing does not
// reset the connection before the client has read the answer.
constexpr auto kLinger = std::chrono::milliseconds(500);
constexpr std::size_t kMaxJsonBytes = 8 * 1024 * 1024;

// The phrase goes into the status line and into the error body, so a new status needs a case here
// or clients read "Unknown".
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Unknown";
  }
}

std::string Lower(std::string s) {
  // A char of 0x80 or above may be negative, and tolower is undefined for such values, hence the
  // cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in one pass, so output is not decoded again: "%2541" gives "%41", not "A". A '%' without
// two hex digits after it makes the whole result null.
std::optional<std::string> PercentDecode(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // For "%41" i is 0 and the size 3, so the digit at index 2 is in range; "%4" has size 2 and is
    // refused.
    if (i + 2 >= s.size()) return std::nullopt;
    const int hi = HexDigit(s[i + 1]);
    const int lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Keeps log lines on one line whatever a client puts in a name.
std::string Printable(const std::string& s) {
  std::string out;
  // Names are cut to 200 bytes here for the log only; CountHit counts under the full name.
  for (const char ch : s.substr(0, 200)) {
    const unsigned char c = static_cast<unsigned char>(ch);
    out += (c >= 0x20 && c < 0x7f) ? ch : '?';
  }
  return out;
}

std::string ContentType(const std::string& extension) {
  if (extension == ".json") return "application/json";
  if (extension == ".png") return "image/png";
  if (extension == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

bool IsInside(const std::filesystem::path& root, const std::filesystem::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *q != *r) return false;
  return q != p.end();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement containing `from` cannot loop
  // forever. `from` must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// One answer, with its body either in memory or in an open file. It owns fileFd, so an early
// return from a function holding a Response also closes the file.
struct FeedServer::Response {
  int status = 200;
  std::string contentType;
  std::string body;
  // A file streamed after the head instead of `body`; closed by the destructor.
  int fileFd = -1;
  std::size_t fileSize = 0;
  // Complete header lines with their own line ends, since Send pastes them into the head
  // unchanged.
  std::string extraHeaders;

  Response() = default;
  // Sets the source's fileFd to -1; a defaulted move would copy the number and the descriptor
  // would be closed twice.
  Response(Response&& o) noexcept
      : status(o.status),
        contentType(std::move(o.contentType)),
        body(std::move(o.body)),
        fileFd(std::exchange(o.fileFd, -1)),
        fileSize(o.fileSize),
        extraHeaders(std::move(o.extraHeaders)) {}
  Response& operator=(Response&&) = delete;
  ~Response() {
    if (fileFd >= 0) close(fileFd);
  }

  static Response Error(int status) {
    Response r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = std::to_string(status) + " " + Reason(status) + "\n";
    return r;
  }
  // Does not depend on whether the body is sent, so HEAD announces the same length as GET.
  std::size_t Length() const { return fileFd >= 0 ? fileSize : body.size(); }
};

FeedServer::FeedServer(const std::filesystem::path& folder, int port) {
  Start(folder, port);
}

FeedServer::~FeedServer() {
  Stop();
}

std::string FeedServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// Locks because connection threads may be counting meanwhile, and uses find so that a query adds
// no entry.
int FeedServer::Hits(const std::string& name) const {
  std::lock_guard lock(hitsMutex_);
  auto it = hits_.find(name);
  return it == hits_.end() ? 0 : it->second;
}

bool FeedServer::Start(const std::filesystem::path& folder, int port) {
  // Has to come first: running threads read root_ and port_, which may change only after those
  // threads are joined.
  Stop();
  error_.clear();
  portInUse_ = false;
  {
    std::lock_guard lock(hitsMutex_);
    hits_.clear();
  }
  // Returns the object to the stopped state; running() and Stop() both go by listenFd_, so it must
  // be -1 after a failure.
  auto fail = [this](std::string why) {
    error_ = std::move(why);
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    port_ = 0;
    return false;
  };
  if (port < 0 || port > 65535) return fail("port out of range: " + std::to_string(port));
  std::error_code ec;
  root_ = std::filesystem::canonical(folder, ec);
  if (ec || !std::filesystem::is_directory(root_, ec))
    return fail("not a folder: " + folder.string());

  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) return fail(std::string("socket: ") + std::strerror(errno));
  // Lets a restarted server take its port back from connections in TIME_WAIT;
  // a port another listener holds still refuses.
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // errno is read before the message is built, since the calls that build it may change errno.
    portInUse_ = errno == EADDRINUSE;
    return fail("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
  }
  if (listen(listenFd_, 128) != 0) return fail(std::string("listen: ") + std::strerror(errno));
  socklen_t len = sizeof addr;
  // With port 0 the system picks the port, so the real number is read back for BaseUrl().
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);

  // A new pipe per start means the byte from an earlier Stop cannot wake the new threads.
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  // Must be cleared before the thread starts, or AcceptLoop would see the earlier stop and return
  // at once.
  stopping_ = false;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

// Joining the accept thread also joins the connection threads, through ReapFinished(true). Only
// then may the descriptors be closed: a number closed earlier could be reused while a thread still
// polls it. On a stopped server this does nothing, so Start and the destructor can call it in any
// state.
void FeedServer::Stop() {
  if (listenFd_ < 0) return;
  stopping_ = true;
  const char byte = 0;
  while (write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
  }
  acceptor_.join();
  close(listenFd_);
  close(wakeRead_);
  close(wakeWrite_);
  listenFd_ = wakeRead_ = wakeWrite_ = -1;
}

bool FeedServer::WaitFor(int fd, short events, Clock::time_point deadline) const {
  for (;;) {
    if (stopping_) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p[2] = {{fd, events, 0}, {wakeRead_, POLLIN, 0}};
    // poll takes an int of milliseconds, and AcceptLoop's deadline of time_point::max() is far too
    // large for one, so long waits run in slices of up to 60 seconds.
    const int n = poll(p, 2, static_cast<int>(std::min<long long>(left, 60'000)));
    if (n < 0 && errno != EINTR) return false;
    // Checked before fd, so a stop wins even if the client is ready too. The byte is never read
    // out, which keeps the pipe readable for the other threads.
    if (p[1].revents) return false;
    if (p[0].revents) return true;
  }
}

// Without `all`, only threads that have set `finished` are joined, so accepting is hardly delayed.
// With it, the call blocks until the remaining threads have ended.
void FeedServer::ReapFinished(bool all) {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (all || it->finished) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void FeedServer::AcceptLoop() {
  while (WaitFor(listenFd_, POLLIN, Clock::time_point::max())) {
    // Runs before the count below, so connections that have ended do not use up the limit.
    ReapFinished(false);
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors: the pending connection stays readable, so pause
      // instead of spinning until some close.
      if (errno == EMFILE || errno == ENFILE) {
        // Polling the wake pipe instead of sleeping lets Stop cut the pause short.
        pollfd wake{wakeRead_, POLLIN, 0};
        poll(&wake, 1, 50);
      }
      continue;
    }
    if (connections_.size() >= static_cast<std::size_t>(kMaxConnections)) {
      const Response busy = Response::Error(503);
      const std::string head = "HTTP/1.1 503 " + std::string(Reason(503)) +
                               "\r\nContent-Length: " + std::to_string(busy.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + busy.body;
      // Best effort only: the accept thread must never wait on a client.
      [[maybe_unused]] auto sent = send(fd, head.data(), head.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      continue;
    }
    // A std::list keeps an element's address stable while others come and go, so the thread can
    // hold `c` by reference. Entries are erased only after their thread is joined.
    Connection& c = connections_.emplace_back();
    c.thread = std::thread([this, fd, &c] {
      Serve(fd);
      c.finished = true;
    });
  }
  ReapFinished(true);
}

// Owns fd and closes it at the end. If the client leaves early or the server stops, `answer` stays
// empty and nothing is sent.
void FeedServer::Serve(int fd) {
  std::string head;
  // Set once for the whole head, so a client that trickles bytes does not extend it.
  const auto deadline = Clock::now() + kHeadTimeout;
  std::optional<Response> answer;
  bool withBody = true;
  char buf[4096];
  while (!answer) {
    if (!WaitFor(fd, POLLIN, deadline)) {
      if (!stopping_ && Clock::now() >= deadline) answer.emplace(Response::Error(408));
      break;
    }
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;  // the client went before finishing its request
    // The blank line may be split between reads, so the search steps back three bytes: with
    // "\r\n\r" held and "\n" arriving, it starts at the first '\r'.
    const std::size_t scanFrom = head.size() < 3 ? 0 : head.size() - 3;
    head.append(buf, static_cast<std::size_t>(n));
    std::size_t end = head.find("\r\n\r\n", scanFrom);
    if (end == std::string::npos) end = head.find("\n\n", scanFrom);
    // A head ending beyond the limit fails this test and falls through to 431, because head.size()
    // is then over the limit too.
    if (end != std::string::npos && end <= kMaxRequestHead) {
      head.resize(end);
      withBody = head.compare(0, 5, "HEAD ") != 0;
      answer.emplace(Answer(head));
    } else if (head.size() > kMaxRequestHead) {
      answer.emplace(Response::Error(431));
    }
  }
  if (answer && Send(fd, *answer, withBody)) {
    shutdown(fd, SHUT_WR);
    const auto lingerEnd = Clock::now() + kLinger;
    while (WaitFor(fd, POLLIN, lingerEnd)) {
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
  }
  close(fd);
}

FeedServer::Response FeedServer::Answer(const std::string& head) {
  std::string line = head.substr(0, head.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
  // Exactly two spaces are accepted. "GET /a HTTP/1.1" gives sp1 = 3 and sp2 = 6; a missing space
  // leaves sp2 at npos.
  if (sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos)
    return Response::Error(400);
  const std::string method = line.substr(0, sp1);
  std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string version = line.substr(sp2 + 1);
  if (method.empty() || version.rfind("HTTP/1.", 0) != 0 || version.size() != 8)
    return Response::Error(400);
  if (method != "GET" && method != "HEAD") {
    Response r = Response::Error(405);
    r.extraHeaders = "Allow: GET, HEAD\r\n";
    return r;
  }
  // The query is cut before decoding, so an encoded "%3F" stays part of the name: "/a%3Fb?x=1"
  // becomes "/a?b".
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target[0] != '/') return Response::Error(400);
  const std::optional<std::string> path = PercentDecode(target);
  if (!path) return Response::Error(400);
  // File calls take C strings and would stop at the NUL, looking up a shorter name than was
  // requested.
  if (path->find('\0') != std::string::npos) return Response::Error(404);
  if (path->rfind("/hit/", 0) == 0) return CountHit(path->substr(5));
  return ServeFile(*path);
}

FeedServer::Response FeedServer::CountHit(const std::string& name) {
  if (name.empty()) return Response::Error(404);
  {
    std::lock_guard lock(hitsMutex_);
    ++hits_[name];
  }
  const std::string line = "feed server: hit " + Printable(name) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  Response r;
  r.status = 204;
  return r;
}

FeedServer::Response FeedServer::ServeFile(const std::string& path) {
  // Dot segments are refused outright rather than resolved, and what is left
  // must still resolve (after symlinks) to a file below the folder.
  std::filesystem::path relative;
  std::size_t start = 0;
  // Splits at '/' and drops empty and "." segments: "/icons//a.png" becomes "icons/a.png".
  // Segments hold no slash, so `/=` appends and cannot replace the path with an absolute one.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(start, end - start);
    if (segment == "..") return Response::Error(404);
    if (!segment.empty() && segment != ".") relative /= segment;
    start = end + 1;
  }
  if (relative.empty()) return Response::Error(404);
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::canonical(root_ / relative, ec);
  if (ec || !IsInside(root_, file)) return Response::Error(404);

  // O_NONBLOCK keeps a FIFO from stalling the open; O_NOFOLLOW refuses a
  // symlink swapped in after the check above.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Response::Error(404);
  Response r;
  r.fileFd = fd;
  struct stat st {};
  // Checks the opened descriptor, so the answer concerns the very file that will be sent. Folders
  // and FIFOs end here, and r closes fd.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Response::Error(404);
  r.fileSize = static_cast<std::size_t>(st.st_size);
  const std::string extension = Lower(file.extension().string());
  r.contentType = ContentType(extension);
  if (extension != ".json") return r;

  // JSON is held in memory because the replacement changes its length, which must be known before
  // the head goes out.
  if (r.fileSize > kMaxJsonBytes) return Response::Error(500);
  std::string text(r.fileSize, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The file shrank or a read failed, so the text is incomplete.
  if (got != text.size()) return Response::Error(500);
  ReplaceAll(text, "${BASE}", BaseUrl());
  Response json;
  json.contentType = r.contentType;
  json.body = std::move(text);
  return json;
}

// Returns true once everything is handed to the socket. On false, Serve closes without lingering.
bool FeedServer::Send(int fd, const Response& r, bool withBody) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
  // A 204 carries no body, so it announces no length either.
  if (r.status != 204) {
    if (!r.contentType.empty()) out += "Content-Type: " + r.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(r.Length()) + "\r\n";
  }
  out += "Cache-Control: no-store\r\n" + r.extraHeaders + "Connection: close\r\n\r\n";
  const bool streamFile = withBody && r.fileFd >= 0;
  if (withBody && !streamFile) out += r.body;

  std::vector<char> chunk;
  std::size_t fileOffset = 0;
  std::size_t sent = 0;
  for (;;) {
    // `out` holds the head first and is then reused for file chunks. A file of 100000 bytes goes
    // out as 65536 and 34464 if the reads are full.
    if (sent == out.size()) {
      if (!streamFile || fileOffset >= r.fileSize) return true;
      chunk.resize(std::min<std::size_t>(64 * 1024, r.fileSize - fileOffset));
      const ssize_t n = pread(r.fileFd, chunk.data(), chunk.size(), static_cast<off_t>(fileOffset));
      if (n < 0 && errno == EINTR) continue;
      // A file that shrank mid-answer cannot keep its announced length.
      if (n <= 0) return false;
      out.assign(chunk.data(), static_cast<std::size_t>(n));
      fileOffset += static_cast<std::size_t>(n);
      sent = 0;
    }
    // May take only part of the data, so `sent` tracks the rest. MSG_NOSIGNAL turns a vanished
    // client into an error instead of a SIGPIPE that would end the process.
    const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // The time limit starts afresh at each wait, so a large file may take longer in total as
      // long as the client keeps reading.
      if (!WaitFor(fd, POLLOUT, Clock::now() + kSendTimeout)) return false;
    } else {
      return false;
    }
  }
}

}  // namespace ty::tools
