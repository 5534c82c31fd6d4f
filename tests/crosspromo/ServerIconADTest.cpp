// The icon feed against a real server on a loopback port: the feed and its
// pictures, servers that fail or misbehave, the pauses between attempts, and
// feeds that cannot be used.
#include "crosspromo/ServerIconAD.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

using test::Answer;
using test::BmpPicture;
using test::ClosedPort;
using test::LoopbackServer;
using test::Redirect;

// Writes every key the feed knows. Nothing is escaped, so `image` must not contain quotes or
// braces.
std::string Entry(int id, bool active, const std::string& image) {
  return "{\"id\":" + std::to_string(id) + ",\"bundle_id\":\"com.example.app" + std::to_string(id) +
         "\",\"image_url\":\"\",\"active\":" + (active ? "true" : "false") + ",\"image_link\":\"" +
         image + "\",\"hit_link\":\"\"}";
}

std::string Feed(const std::vector<std::string>& entries) {
  std::string s = "[";
  // The size exceeds 1 once something follows the opening bracket, so the first entry gets no
  // comma and later ones get exactly one. The parser depends on that single character between
  // entries.
  for (const auto& e : entries) s += (s.size() > 1 ? "," : "") + e;
  return s + "]";
}

// Each test drives a feed component against a real local server. Two clocks are in play: transfers
// take real time, while the feed's pauses are measured in game time that advances with each frame.
class FeedTest : public test::EngineTest {
 protected:
  void TearDown() override {
    // Transfers are ended before the engine goes away; the server, a member of the fixture, is
    // destroyed after both.
    HttpClient::Shutdown();
    EngineTest::TearDown();
  }

  // Opens a scene whose icon canvas fetches `url`.
  ServerIconAD* Start(const std::string& url, double timeoutSeconds = 30) {
    // Stored before the scene opens, because the component takes its address from the settings.
    engine->settings().Set("icons.feedURL", url);
    OpenScene("Feed", [timeoutSeconds](Scene& s) {
      auto* feed = s.CreateObject("IconCanvas")->AddComponent<ServerIconAD>();
      feed->httpOptions.timeoutSeconds = timeoutSeconds;
    });
    // Fetched through the shared instance because the builder's pointer is local to the lambda. A
    // feed object that came second would not be found here.
    ServerIconAD* feed = ServerIconAD::serverAdInstance.get();
    EXPECT_NE(feed, nullptr);
    return feed;
  }

  // One frame. With `settle`, transfers under way finish first (real time),
  // so game time counts only the feed's own pauses; without, a millisecond
  // of real time passes per frame.
  void Step(bool settle = true) {
    // Limits the wait to ten real seconds, so a transfer that hangs cannot block the test run for
    // good.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (!settle) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (settle && HttpClient::Running() > 0 && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine->Frame();
  }

  // Frames until `done` holds or `gameSeconds` pass; false on time-out.
  bool RunUntil(const std::function<bool()>& done, double gameSeconds, bool settle = true) {
    // The condition is tested before any frame runs, so one that already holds costs no game time.
    // The deadline is checked between frames and can be overrun by one of them.
    const double end = Time::time + gameSeconds;
    while (!done()) {
      if (Time::time > end) return false;
      Step(settle);
    }
    return true;
  }
  // The condition cannot come true, so the whole span is run and the false result is expected.
  void Run(double gameSeconds) {
    RunUntil([] { return false; }, gameSeconds);
  }

  LoopbackServer server;
};

// Entry 2 is inactive yet its picture is still downloaded. Entries 3 to 6 fail in different ways:
// not a picture, 1025 pixels wide, a file address, and a path with no route. A failed picture
// leaves its entry in the list, in place, but not ready.
TEST_F(FeedTest, ReadsTheFeedOnceAndDownloadsEveryPictureOnce) {
  server.Route("/feed", Answer(200, Feed({
                                        Entry(1, true, server.Url("/a.bmp")),
                                        Entry(2, false, server.Url("/b.bmp")),
                                        Entry(3, true, server.Url("/broken")),
                                        Entry(4, true, server.Url("/huge")),
                                        Entry(5, true, "file:///etc/hostname"),
                                        Entry(6, true, server.Url("/missing")),
                                    })));
  server.Route("/a.bmp", Answer(200, BmpPicture(64, 48)));
  server.Route("/b.bmp", Answer(200, BmpPicture(8, 8)));
  server.Route("/broken", Answer(200, "this is not a picture"));
  server.Route("/huge", Answer(200, BmpPicture(1025, 2)));

  ServerIconAD* feed = Start(server.Url("/feed"));
  ASSERT_TRUE(RunUntil([&] { return feed->adsFetched; }, 5));
  ASSERT_EQ(feed->fetchedAds.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(feed->fetchedAds[i]->id, i + 1);
  // Runs long after the pictures have come in, so a repeated request for a failed one would show
  // in the hit counts below.
  Run(20);

  const bool ready[] = {true, true, false, false, false, false};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    const IconAd& ad = *feed->fetchedAds[i];
    EXPECT_EQ(ad.ready, ready[i]);
    EXPECT_EQ(ad.spriteRunTime.empty(), !ready[i]);
  }
  const IconAd& first = *feed->fetchedAds[0];
  ASSERT_NE(first.myTexture, nullptr);
  EXPECT_EQ(first.myTexture->format->format, SDL_PIXELFORMAT_ARGB8888);
  const PixelPicture& px = *first.spriteRunTime.pixels;
  // The sprite and the entry share one surface; the picture is not held twice.
  EXPECT_EQ(px.image, first.myTexture);
  EXPECT_EQ(px.w, 64);
  EXPECT_EQ(px.h, 48);
  EXPECT_FLOAT_EQ(px.pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(px.pivot.y, 0.5f);
  EXPECT_FLOAT_EQ(px.pixelsPerUnit, 100);

  EXPECT_EQ(server.Hits("/feed"), 1);
  for (const char* path : {"/a.bmp", "/b.bmp", "/broken", "/huge", "/missing"})
    EXPECT_EQ(server.Hits(path), 1) << path;
}

// Cutting happens before the downloads: 40 entries are sent, the last one kept has id 32, and the
// server sees 32 picture requests. All entries name the same address, so the count also shows that
// requests are made per entry, not per address.
TEST_F(FeedTest, AFeedOfManyEntriesIsCutToTheFirstOnes) {
  std::vector<std::string> entries;
  for (int i = 1; i <= 40; ++i) entries.push_back(Entry(i, true, server.Url("/a.bmp")));
  server.Route("/feed", Answer(200, Feed(entries)));
  server.Route("/a.bmp", Answer(200, BmpPicture(4, 4)));
  // Created before the feed starts, so that the warning is caught.
  test::LogCapture log;
  ServerIconAD* feed = Start(server.Url("/feed"));
  ASSERT_TRUE(RunUntil([&] { return feed->adsFetched; }, 5));
  Run(2);
  ASSERT_EQ(feed->fetchedAds.size(), ServerIconAD::kMaxEntries);
  EXPECT_EQ(feed->fetchedAds.back()->id, 32);
  EXPECT_TRUE(feed->fetchedAds.back()->ready);
  EXPECT_EQ(server.Hits("/a.bmp"), 32);
  EXPECT_TRUE(log.Contains("40 entries; only the first 32 are used"));
}

// The attempts fall at about 0, 1, 3 and 6 s, each pause a second longer than the one before. The
// route is then changed to a good answer, and the fifth attempt, 4 s later, must succeed.
TEST_F(FeedTest, FailedAttemptsWaitLongerEachTimeThenTheFeedArrives) {
  const std::string good = Feed({Entry(1, true, "")});
  server.Route("/good", Answer(200, good));
  // The body is a valid feed, so the attempt can fail on the status alone.
  server.Route("/gone", Answer(404, good));
  // One byte over the client's text limit.
  server.Route("/big", Answer(200, std::string(HttpClient::kTextLimit + 1, '}')));
  server.Route("/to-file", Redirect("file:///etc/hostname"));
  struct Case {
    const char* name;
    std::string url;
    std::string path;  // routed to the good feed after the failures; empty: not mendable
  };
  const std::vector<Case> cases = {
      {"404", server.Url("/gone"), "/gone"},
      {"oversized body", server.Url("/big"), "/big"},
      {"redirect to file://", server.Url("/to-file"), "/to-file"},
      {"nothing listening", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/feed", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine per row, so that the pause and the attempt count start over.
    StartEngine();
    ServerIconAD* feed = Start(c.url);
    std::vector<double> at;
    ASSERT_TRUE(RunUntil(
        [&] {
          // Checked once per frame; a rise in the count marks the game time at which that attempt
          // began.
          if (feed->attempts() > static_cast<int>(at.size())) at.push_back(Time::time);
          return at.size() == 4;
        },
        20));
    Step();  // the fourth answer arrives
    // 1 s after the first failure, then 2 s, then 3 s.
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(at[i] - at[i - 1], i, 0.1) << i;
    EXPECT_FALSE(feed->adsFetched);
    if (c.path.empty()) continue;
    EXPECT_EQ(server.Hits(c.path), 4);
    server.Route(c.path, Answer(200, good));
    // Allows slightly more than the 4 s pause; a feed that waited 5 s would miss it.
    ASSERT_TRUE(RunUntil([&] { return feed->adsFetched; }, 4.2));
    EXPECT_NEAR(Time::time - at[3], 4, 0.1);
    EXPECT_EQ(feed->fetchedAds.size(), 1u);
    HttpClient::Shutdown();
  }
}

// Each pause lasts the current `waitTime`, which then grows by one. Pauses of 1, 2 and 3 s
// therefore end at 1, 3 and 6 s, and the ninth ends at 45 s with the value at its limit of 10.
// Being offline costs no attempt.
TEST_F(FeedTest, WithoutInternetThePausesGrowToTenSecondsAndNothingIsSent) {
  engine->settings().Set("net.offline", "1");
  server.Route("/feed", Answer(200, Feed({Entry(1, true, "")})));
  ServerIconAD* feed = Start(server.Url("/feed"));
  std::vector<double> grew;
  int last = feed->waitTime;
  RunUntil(
      [&] {
        // `last` is updated after the comparison, so each rise is recorded once; at the limit the
        // value stops changing and nothing more is added.
        if (feed->waitTime != last) grew.push_back(Time::time);
        last = feed->waitTime;
        return false;
      },
      70);
  const std::vector<double> expected = {1, 3, 6, 10, 15, 21, 28, 36, 45};
  ASSERT_EQ(grew.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(grew[i], expected[i], 0.1) << i;
  EXPECT_EQ(feed->waitTime, ServerIconAD::kMaxWait);
  EXPECT_EQ(feed->attempts(), 0);
  EXPECT_EQ(server.Hits("/feed"), 0);

  // Back online: the pause under way ends (55 s, 65 s, then 75 s) and the
  // next attempt fetches.
  engine->settings().Set("net.offline", "0");
  // The setting changes at about 70 s, in the middle of a pause, and does not cut it short. The
  // limit of 10.5 s is enough for one full pause of the longest kind.
  ASSERT_TRUE(RunUntil([&] { return feed->adsFetched; }, 10.5));
  EXPECT_NEAR(Time::time, 75, 0.2);
  EXPECT_EQ(feed->attempts(), 1);
}

// Waiting for transfers to settle would hide what is tested here, so frames are stepped without it
// and must keep coming while the request hangs.
TEST_F(FeedTest, ASlowServerTimesOutWithoutHoldingTheFrames) {
  server.Slow("/feed");
  ServerIconAD* feed = Start(server.Url("/feed"), 0.3);
  const int64_t firstFrame = Time::frameCount;
  const auto began = std::chrono::steady_clock::now();
  // Frames run on while the answer does not come; after the time-out the
  // feed pauses and asks again.
  ASSERT_TRUE(RunUntil([&] { return feed->attempts() >= 2; }, 60, /*settle=*/false));
  // A second attempt has to follow the first one's time-out, so at least 0.3 s of real time must
  // have passed.
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(300));
  EXPECT_GT(Time::frameCount - firstFrame, 60);  // at least the 1 s pause
  EXPECT_FALSE(feed->adsFetched);
  EXPECT_TRUE(feed->fetchedAds.empty());
}

// Unlike a failed transfer, an answer that arrives but is unusable is not asked for again: 15 s
// would be enough for several retries, yet each path is hit once. Empty and brace-less texts count
// as fetched with no entries, while a broken second entry leaves `adsFetched` false.
TEST_F(FeedTest, AFeedThatCannotBeReadEndsTheFetching) {
  const std::string gap = "[" + Entry(1, true, server.Url("/a.bmp")) + "\n," +
                          Entry(2, true, server.Url("/a.bmp")) + "]";
  struct Case {
    const char* name;
    std::string text;
    std::size_t entries;
    bool fetched;
  };
  const std::vector<Case> cases = {
      // The entries before the bad one stay, but no picture is fetched.
      {"two characters between entries", gap, 1, false},
      {"empty answer", "", 0, true},
      {"no closing brace", "[{\"id\":1", 0, true},
  };
  server.Route("/a.bmp", Answer(200, BmpPicture(4, 4)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartEngine();
    // The distance from the start of the list is the row's index, giving /feed0, /feed1 and
    // /feed2. The server is shared by the rows, so separate paths keep their hit counts apart.
    const std::string path = std::string("/feed") + std::to_string(&c - cases.data());
    server.Route(path, Answer(200, c.text));
    ServerIconAD* feed = Start(server.Url(path));
    Run(15);
    EXPECT_EQ(feed->fetchedAds.size(), c.entries);
    EXPECT_EQ(feed->adsFetched, c.fetched);
    EXPECT_EQ(server.Hits(path), 1);
    HttpClient::Shutdown();
  }
  // Covers the first row's kept entry too, whose picture address was valid.
  EXPECT_EQ(server.Hits("/a.bmp"), 0);
}

TEST_F(FeedTest, ALaterFeedObjectRemovesItselfAndLeavesTheListAlone) {
  server.Route("/feed", Answer(200, Feed({Entry(1, true, "")})));
  ServerIconAD* feed = Start(server.Url("/feed"));
  ASSERT_TRUE(RunUntil([&] { return feed->adsFetched; }, 5));
  GameObject* kept = feed->gameObject();

  // The feed address is still in the settings, so a second object that started fetching would
  // raise the hit count to 2.
  OpenScene("Again", [](Scene& s) { s.CreateObject("IconCanvas")->AddComponent<ServerIconAD>(); });
  EXPECT_EQ(ServerIconAD::serverAdInstance.get(), feed);
  // Gives the extra object time to remove itself before the loaded objects are counted.
  Run(3);
  int copies = 0;
  GameObject::ForEachLoaded([&](GameObject& g) { copies += g.GetComponent<ServerIconAD>() ? 1 : 0; });
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(ServerIconAD::serverAdInstance->gameObject(), kept);
  EXPECT_EQ(feed->fetchedAds.size(), 1u);
  EXPECT_EQ(server.Hits("/feed"), 1);
}

}  // namespace
}  // namespace ty
