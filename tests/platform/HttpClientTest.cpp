// The HTTP client against a real server on a loopback port, including
// servers that misbehave: slow, oversized, redirecting off the web, bad pictures.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/http/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

using test::Answer;
using test::BmpPicture;
using test::Redirect;

// Without an engine, the test thread plays the main thread's part. The
// result is a copy: callers often pass a handle that is gone after the call.
HttpResult WaitFor(const HttpHandle& r) {
  // The guard turns a request that never finishes into a failed check naming its address. The
  // check does not stop the test, so the caller still receives whatever result there is.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r->Done() && std::chrono::steady_clock::now() < guard) {
    HttpClient::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(r->Done()) << r->url();
  return r->result();
}

// TearDown runs before the members are destroyed, so the client is stopped while the server it may
// be talking to still exists.
class HttpClientTest : public ::testing::Test {
 protected:
  void TearDown() override { HttpClient::Shutdown(); }
  test::LoopbackServer server;
};

TEST_F(HttpClientTest, TextAnswersCarryStatusBodyAndErrorKind) {
  // The limit is inclusive: exactly kTextLimit bytes are accepted, and one byte more is refused.
  const std::string atLimit(HttpClient::kTextLimit, 'a');
  const std::string overLimit(HttpClient::kTextLimit + 1, 'a');
  server.Route("/feed", Answer(200, "[{\"id\":1}]"));
  server.Route("/gone", Answer(404, "missing"));
  server.Route("/full", Answer(200, atLimit));
  server.Route("/big", Answer(200, overLimit));
  server.Route("/big-unannounced", Answer(200, overLimit, "", false));
  server.Route("/hop", Redirect("/feed"));
  server.Route("/to-file", Redirect("file:///etc/passwd"));
  // A chain of seven redirects, /loop0 to /loop7. Only the last address has a real answer, which a
  // client that keeps to its limit never reaches.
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
  // A 404 is an answer from the server, so it is not a network error. An oversized body or a
  // refused redirect is one, although the status of the last answer received, 200 or 302, is kept.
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
  // All requests are sent before the first wait, so they overlap. They may finish in any order,
  // because reqs keeps the order of cases.
  for (const auto& c : cases) reqs.push_back(HttpClient::GetText(server.Url(c.path)));
  for (size_t i = 0; i < reqs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.path);
    // WaitFor returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the loop body.
    const HttpResult& r = WaitFor(reqs[i]);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.networkError, c.networkError);
    // Compared inside EXPECT_TRUE so that a failure prints the length and not a body as large as
    // the limit.
    EXPECT_TRUE(r.text == c.text) << r.text.size() << " bytes";
    EXPECT_EQ(r.error.empty(), c.ok) << r.error;
    // An empty errorHas is found in any string, so those rows make no demand on the wording.
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
  }
  // Five redirects lead from /loop0 to /loop5, which is therefore requested once. Its own redirect
  // would be the sixth and is not followed.
  EXPECT_EQ(server.Hits("/loop5"), 1);
  EXPECT_EQ(server.Hits("/loop6"), 0);
  EXPECT_EQ(HttpClient::InFlight(), 0u);
}

TEST_F(HttpClientTest, AtMostSixteenConnectionsAreOpenAtOnce) {
  server.Slow("/slow");
  server.Route("/quick", Answer(200, "ok"));
  HttpOptions held;
  // The slow address holds its connections, so this time-out is what ends these requests and frees
  // room for the later ones.
  held.timeoutSeconds = 0.5;
  std::vector<HttpHandle> slow;
  for (int i = 0; i < HttpClient::kMaxConnections + 4; ++i)
    slow.push_back(HttpClient::GetText(server.Url("/slow"), {}, held));
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // There is no Pump in this loop: requests go out without help from the main thread, which is
  // needed only to deliver their results.
  while (server.Hits("/slow") < HttpClient::kMaxConnections && std::chrono::steady_clock::now() < guard)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The loop above stops as soon as the limit is reached. This pause gives a connection beyond it
  // time to show up, and is short enough that the 0.5 s time-outs have not yet made room for one.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.Hits("/slow"), HttpClient::kMaxConnections);
  // Later requests go out as connections free up; time spent waiting in
  // the queue counts against a request's own time-out.
  const HttpResult quick = WaitFor(HttpClient::GetText(server.Url("/quick")));
  EXPECT_TRUE(quick.ok) << quick.error;
  // The four requests that had to queue fail like the rest, whether or not they ever got a
  // connection.
  for (auto& r : slow) EXPECT_FALSE(WaitFor(r).ok);
}

TEST_F(HttpClientTest, SlowServerTimesOutAndRefusedPortFailsAsNetworkError) {
  server.Slow("/slow");
  HttpOptions quick;
  quick.timeoutSeconds = 0.2;
  const HttpResult& slow = WaitFor(HttpClient::GetText(server.Url("/slow"), {}, quick));
  EXPECT_FALSE(slow.ok);
  EXPECT_TRUE(slow.networkError);
  // No answer came at all, so the status stays 0. Failures after an answer, such as an oversized
  // body, keep the server's status.
  EXPECT_EQ(slow.status, 0);
  EXPECT_FALSE(slow.error.empty());

  // A refused connection sets the same flags as a time-out, so callers can treat both as being
  // offline.
  const HttpResult& refused = WaitFor(HttpClient::GetText(
      "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/", {}, quick));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.networkError);
}

TEST_F(HttpClientTest, OnlyWebAddressesAreRequested) {
  // The first address names a file that exists on ordinary Linux systems, so a client that did
  // open it would give itself away through a non-empty text.
  for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    const HttpResult& r = WaitFor(HttpClient::GetText(url));
    EXPECT_FALSE(r.ok) << url;
    EXPECT_TRUE(r.text.empty()) << url;
  }
}

TEST_F(HttpClientTest, ImagesDecodeWithinTheSizeLimit) {
  server.Route("/icon", Answer(200, BmpPicture(8, 4)));
  // 1024 is the largest side accepted. The next two pictures go one pixel over, first in width and
  // then in height, to show that both sides are checked.
  server.Route("/widest", Answer(200, BmpPicture(1024, 2)));
  server.Route("/wide", Answer(200, BmpPicture(1025, 2)));
  server.Route("/tall", Answer(200, BmpPicture(2, 1025)));
  server.Route("/broken", Answer(200, "BM this is not a picture at all"));
  server.Route("/gone", Answer(404, ""));
  // One byte over the download limit, so this is refused for its length, whatever the bytes
  // contain.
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
    // A surface must be present exactly when the request succeeded, so callers may rely on ok
    // alone before using it.
    ASSERT_EQ(r.surface != nullptr, c.w > 0);
    if (r.surface) {
      EXPECT_EQ(r.surface->w, c.w);
      EXPECT_EQ(r.surface->h, c.h);
    } else {
      EXPECT_FALSE(r.error.empty());
    }
  }
  // The picture cap is larger than the text cap.
  server.Route("/mid", Answer(200, BmpPicture(1000, 1100)));
  EXPECT_FALSE(WaitFor(HttpClient::GetText(server.Url("/mid"))).ok);
}

TEST_F(HttpClientTest, FireAndForgetReachesTheServerOnce) {
  server.Route("/hit", Answer(200, "counted"));
  HttpClient::Fire(server.Url("/hit"));
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Fire is used without a handle here, so the count of requests in flight is the only sign that
  // it has finished. The count falls only while Pump is being called.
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
  // The frame fields hold -1 until their event has happened. The test counts frames from 1, so the
  // two cannot be confused.
  int resumedAtFrame = -1;
  int completedAtFrame = -1;
  int sentAtFrame = -1;
  std::thread::id completionThread;
  std::string text;
  // Points at the test's own frame counter. It must be set before Start runs, because Fetch reads
  // it, and the counter must outlive this component.
  int* frame = nullptr;

  void Start() override { StartCoroutine(Fetch()); }
  Sequence Fetch() {
    sentAtFrame = *frame;
    // The callback writes into this component, so the component has to live until the request
    // completes. Holding req in the sequence also keeps the handle valid for the wait below.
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

TEST_F(HttpClientTest, WithoutTheNetworkLibraryRequestsFailAsOfflineAndSayWhy) {
  server.Route("/feed", Answer(200, "back"));
  // Library names are shared by the whole program. Putting them back in a destructor protects
  // later tests however this one is left.
  struct Restore {
    ~Restore() {
      HttpClient::Shutdown();
      HttpClient::SetLibraryNames(HttpClient::DefaultLibraryNames());
    }
  } restore;
  // Names take effect when the client starts, so it is stopped first; a client already running
  // would carry on with the library it has loaded.
  HttpClient::Shutdown();
  HttpClient::SetLibraryNames({"libtruckyard-missing-curl.so.4"});
  bool completed = false;
  auto text =
      HttpClient::GetText(server.Url("/feed"), [&](const HttpResult&) { completed = true; });
  auto image = HttpClient::GetImage(server.Url("/feed"));
  // Text and picture requests must fail alike, with status 0 as for a server that cannot be
  // reached, and the error must name the library that was looked for.
  for (const HttpHandle& req : {text, image}) {
    const HttpResult r = WaitFor(req);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.networkError);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("libtruckyard-missing-curl.so.4"), std::string::npos) << r.error;
  }
  // The completion runs for a failed request too, so code waiting for it is not left hanging.
  EXPECT_TRUE(completed);
  EXPECT_EQ(HttpClient::InFlight(), 0u);

  // The library found again, the next start of the client speaks HTTP.
  HttpClient::Shutdown();
  HttpClient::SetLibraryNames(HttpClient::DefaultLibraryNames());
  EXPECT_EQ(WaitFor(HttpClient::GetText(server.Url("/feed"))).text, "back");
}

TEST_F(HttpClientTest, InAWindowARequestMadeBeforeTheFirstFrameIsAnsweredAfterIt) {
  server.Route("/feed", Answer(200, "hello"));
  const std::string data = test::TempDir("http-window");
  {
    // The engine is built by hand because this test needs a window. It lives in an inner block so
    // that it is gone before the state is reset and its data directory is removed.
    EngineConfig cfg;
    cfg.headless = false;  // the client waits for the first frame to start
    cfg.dataDir = data;
    Engine engine(cfg);
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    engine.sceneRegistry().Register("Yard", [](Scene& s) { s.CreateObject("Empty"); });
    ASSERT_TRUE(engine.OpenScene("Yard"));
    // No frame has run yet, so the request has to be kept until the client starts. The single hit
    // checked below shows that it is neither lost nor sent twice.
    auto req = HttpClient::GetText(server.Url("/feed"));
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!req->Done() && std::chrono::steady_clock::now() < guard) {
      // The frame alone moves the request along: the test does not call Pump itself.
      engine.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(req->result().text, "hello") << req->result().error;
    EXPECT_EQ(server.Hits("/feed"), 1);
  }
  StateReset::RunAll();
  std::filesystem::remove_all(data);
}

class HttpEngineTest : public test::EngineTest {
 protected:
  test::LoopbackServer server;
};

TEST_F(HttpEngineTest, CompletionAndSequenceFinishOnTheMainThreadInALaterFrame) {
  server.Route("/feed", Answer(200, "hello"));
  int frame = 0;
  HttpWaiter* waiter = nullptr;
  // Both fields are filled in while the scene is being built, before the component's Start makes
  // use of them.
  OpenScene("http-wait", [&](Scene& s) {
    waiter = s.CreateObject("waiter")->AddComponent<HttpWaiter>();
    waiter->url = server.Url("/feed");
    waiter->frame = &frame;
  });
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waiter->resumedAtFrame < 0 && std::chrono::steady_clock::now() < guard) {
    // Counted up before the engine runs the frame, so everything that happens inside that frame
    // notes the same number.
    ++frame;
    engine->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(waiter->sentAtFrame, 0);
  // The completion must come in a strictly later frame than the request, even if the server
  // answers at once. The sequence may resume in the same frame as the completion, but not before
  // it.
  EXPECT_GT(waiter->completedAtFrame, waiter->sentAtFrame);
  EXPECT_GE(waiter->resumedAtFrame, waiter->completedAtFrame);
  EXPECT_EQ(waiter->completionThread, std::this_thread::get_id());
  EXPECT_EQ(waiter->text, "hello");
}

TEST_F(HttpEngineTest, EngineShutdownWithRequestsInFlight) {
  server.Slow("/slow");
  server.Route("/feed", Answer(200, "again"));
  bool ran = false;
  // The returned handles are dropped at once. The requests stay in flight regardless, and the
  // count below still includes all four.
  for (int i = 0; i < 3; ++i) HttpClient::GetText(server.Url("/slow"), [&](const HttpResult&) { ran = true; });
  HttpClient::GetImage(server.Url("/slow"), [&](const HttpResult&) { ran = true; });
  engine->Frame();
  EXPECT_EQ(HttpClient::InFlight(), 4u);
  engine.reset();  // must neither hang on the slow server nor leave the worker running
  EXPECT_EQ(HttpClient::InFlight(), 0u);
  // Would deliver any completion left queued by the shutdown. None may run, since the objects a
  // callback refers to could be gone along with the engine.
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
