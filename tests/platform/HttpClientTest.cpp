// The HTTP client against a real server on a loopback port, including
// servers that misbehave: slow, oversized, redirecting off the web, bad pictures.
#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/http/HttpClient.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

std::string Answer(int status, const std::string& body, const std::string& headers = "",
                   bool withLength = true) {
  std::string r = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n" + headers;
  if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

std::string Redirect(const std::string& to) { return Answer(302, "", "Location: " + to + "\r\n"); }

// Serves fixed answers by path; a "slow" path holds the connection until the
// server stops. One thread per connection so a slow answer blocks no other.
class TestServer {
 public:
  TestServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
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
  ~TestServer() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    accepter_.join();
    for (auto& t : connections_) t.join();
    close(fd_);
  }
  void Route(const std::string& path, std::string answer) {
    std::lock_guard lock(m_);
    routes_[path] = std::move(answer);
  }
  void Slow(const std::string& path) { Route(path, "<slow>"); }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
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
    if (auto sp = req.find(' '); sp != std::string::npos)
      path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
    std::string answer;
    {
      std::unique_lock lock(m_);
      ++hits_[path];
      auto it = routes_.find(path);
      answer = it == routes_.end() ? Answer(404, "none") : it->second;
      if (answer == "<slow>") {
        cv_.wait(lock, [this] { return stop_; });
        answer.clear();
      }
    }
    size_t sent = 0;
    while (sent < answer.size()) {
      ssize_t n = send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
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
};

// A BMP of the given size, made in memory.
std::string Picture(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
  std::vector<char> buf(static_cast<size_t>(w + 4) * h + 4096);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  SDL_SaveBMP_RW(s, rw, 0);
  const auto size = static_cast<size_t>(SDL_RWtell(rw));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buf.data(), size);
}

// Without an engine, the test thread plays the main thread's part.
const HttpResult& WaitFor(const HttpHandle& r) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r->Done() && std::chrono::steady_clock::now() < guard) {
    HttpClient::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(r->Done()) << r->url();
  return r->result();
}

class HttpClientTest : public ::testing::Test {
 protected:
  void TearDown() override { HttpClient::Shutdown(); }
  TestServer server;
};

TEST_F(HttpClientTest, TextAnswersCarryStatusBodyAndErrorKind) {
  const std::string atLimit(HttpClient::kTextLimit, 'a');
  const std::string overLimit(HttpClient::kTextLimit + 1, 'a');
  server.Route("/feed", Answer(200, "[{\"id\":1}]"));
  server.Route("/gone", Answer(404, "missing"));
  server.Route("/full", Answer(200, atLimit));
  server.Route("/big", Answer(200, overLimit));
  server.Route("/big-unannounced", Answer(200, overLimit, "", false));
  server.Route("/hop", Redirect("/feed"));
  server.Route("/to-file", Redirect("file:///etc/passwd"));
  for (int i = 0; i < 7; ++i)
    server.Route("/loop" + std::to_string(i), Redirect("/loop" + std::to_string(i + 1)));
  server.Route("/loop7", Answer(200, "too far"));

  struct Case {
    std::string path;
    bool ok;
    long status;
    bool networkError;
    std::string text;
    std::string errorHas;
  };
  const Case cases[] = {
      {"/feed", true, 200, false, "[{\"id\":1}]", ""},
      {"/gone", false, 404, false, "", "404"},
      {"/full", true, 200, false, atLimit, ""},
      {"/big", false, 200, true, "", "larger"},
      {"/big-unannounced", false, 200, true, "", "larger"},
      {"/hop", true, 200, false, "[{\"id\":1}]", ""},
      {"/to-file", false, 302, true, "", ""},
      {"/loop0", false, 302, true, "", ""},  // seven hops, five allowed
  };
  std::vector<HttpHandle> reqs;
  for (const auto& c : cases) reqs.push_back(HttpClient::GetText(server.Url(c.path)));
  for (size_t i = 0; i < reqs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.path);
    const HttpResult& r = WaitFor(reqs[i]);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.networkError, c.networkError);
    EXPECT_TRUE(r.text == c.text) << r.text.size() << " bytes";
    EXPECT_EQ(r.error.empty(), c.ok) << r.error;
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
  }
  EXPECT_EQ(server.Hits("/loop5"), 1);
  EXPECT_EQ(server.Hits("/loop6"), 0);
  EXPECT_EQ(HttpClient::InFlight(), 0u);
}

TEST_F(HttpClientTest, SlowServerTimesOutAndRefusedPortFailsAsNetworkError) {
  server.Slow("/slow");
  HttpOptions quick;
  quick.timeoutSeconds = 0.2;
  const HttpResult& slow = WaitFor(HttpClient::GetText(server.Url("/slow"), {}, quick));
  EXPECT_FALSE(slow.ok);
  EXPECT_TRUE(slow.networkError);
  EXPECT_EQ(slow.status, 0);
  EXPECT_FALSE(slow.error.empty());

  // A port nobody listens on: the socket is bound and closed so it is free.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  const HttpResult& refused = WaitFor(HttpClient::GetText(
      "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", {}, quick));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.networkError);
}

TEST_F(HttpClientTest, OnlyWebAddressesAreRequested) {
  for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    const HttpResult& r = WaitFor(HttpClient::GetText(url));
    EXPECT_FALSE(r.ok) << url;
    EXPECT_TRUE(r.text.empty()) << url;
  }
}

TEST_F(HttpClientTest, ImagesDecodeWithinTheSizeLimit) {
  server.Route("/icon", Answer(200, Picture(8, 4)));
  server.Route("/widest", Answer(200, Picture(1024, 2)));
  server.Route("/wide", Answer(200, Picture(1025, 2)));
  server.Route("/tall", Answer(200, Picture(2, 1025)));
  server.Route("/broken", Answer(200, "BM this is not a picture at all"));
  server.Route("/gone", Answer(404, ""));
  server.Route("/huge", Answer(200, std::string(HttpClient::kImageLimit + 1, 'x')));
  struct Case {
    std::string path;
    int w, h;  // 0 when refused
  };
  const Case cases[] = {{"/icon", 8, 4}, {"/widest", 1024, 2}, {"/wide", 0, 0}, {"/tall", 0, 0},
                        {"/broken", 0, 0}, {"/gone", 0, 0}, {"/huge", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpResult& r = WaitFor(HttpClient::GetImage(server.Url(c.path)));
    EXPECT_EQ(r.ok, c.w > 0) << r.error;
    ASSERT_EQ(r.surface != nullptr, c.w > 0);
    if (r.surface) {
      EXPECT_EQ(r.surface->w, c.w);
      EXPECT_EQ(r.surface->h, c.h);
    } else {
      EXPECT_FALSE(r.error.empty());
    }
  }
  // The picture cap is larger than the text cap.
  server.Route("/mid", Answer(200, Picture(1000, 1100)));
  EXPECT_FALSE(WaitFor(HttpClient::GetText(server.Url("/mid"))).ok);
}

TEST_F(HttpClientTest, FireAndForgetReachesTheServerOnce) {
  server.Route("/hit", Answer(200, "counted"));
  HttpClient::Fire(server.Url("/hit"));
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (HttpClient::InFlight() > 0 && std::chrono::steady_clock::now() < guard) {
    HttpClient::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(HttpClient::InFlight(), 0u);
  EXPECT_EQ(server.Hits("/hit"), 1);
}

// Waits for a request in a sequence and notes where the completion ran.
class HttpWaiter : public Component {
  TY_COMPONENT(HttpWaiter, Component)
 public:
  std::string url;
  int resumedAtFrame = -1;
  int completedAtFrame = -1;
  int sentAtFrame = -1;
  std::thread::id completionThread;
  std::string text;
  int* frame = nullptr;

  void Start() override { StartCoroutine(Fetch()); }
  Sequence Fetch() {
    sentAtFrame = *frame;
    auto req = HttpClient::GetText(url, [this](const HttpResult& r) {
      completedAtFrame = *frame;
      completionThread = std::this_thread::get_id();
      text = r.text;
    });
    co_await HttpWait(req);
    resumedAtFrame = *frame;
  }
};
TY_REGISTER(HttpWaiter) { (void)t; }

class HttpEngineTest : public test::EngineTest {
 protected:
  TestServer server;
};

TEST_F(HttpEngineTest, CompletionAndSequenceFinishOnTheMainThreadInALaterFrame) {
  server.Route("/feed", Answer(200, "hello"));
  int frame = 0;
  HttpWaiter* waiter = nullptr;
  OpenScene("http-wait", [&](Scene& s) {
    waiter = s.CreateObject("waiter")->AddComponent<HttpWaiter>();
    waiter->url = server.Url("/feed");
    waiter->frame = &frame;
  });
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waiter->resumedAtFrame < 0 && std::chrono::steady_clock::now() < guard) {
    ++frame;
    engine->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(waiter->sentAtFrame, 0);
  EXPECT_GT(waiter->completedAtFrame, waiter->sentAtFrame);
  EXPECT_GE(waiter->resumedAtFrame, waiter->completedAtFrame);
  EXPECT_EQ(waiter->completionThread, std::this_thread::get_id());
  EXPECT_EQ(waiter->text, "hello");
}

TEST_F(HttpEngineTest, EngineShutdownWithRequestsInFlight) {
  server.Slow("/slow");
  server.Route("/feed", Answer(200, "again"));
  bool ran = false;
  for (int i = 0; i < 3; ++i) HttpClient::GetText(server.Url("/slow"), [&](const HttpResult&) { ran = true; });
  HttpClient::GetImage(server.Url("/slow"), [&](const HttpResult&) { ran = true; });
  engine->Frame();
  EXPECT_EQ(HttpClient::InFlight(), 4u);
  engine.reset();  // must neither hang on the slow server nor leave the worker running
  EXPECT_EQ(HttpClient::InFlight(), 0u);
  HttpClient::Pump();
  EXPECT_FALSE(ran);

  // A fresh engine gets a working client again.
  StartEngine();
  auto req = HttpClient::GetText(server.Url("/feed"));
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!req->Done() && std::chrono::steady_clock::now() < guard) {
    engine->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(req->result().text, "again");
}

}  // namespace
}  // namespace ty
