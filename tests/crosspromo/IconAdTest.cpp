/*
 * Runs the icon feed parser over a table of small texts, then over very large and malformed ones,
 * and taps single icons to see what leaves the program. The parser tests compare the returned
 * records with expected fields and check the flag that tells whether the whole text was read. The
 * tap tests work through state shared by the process: engine settings, the parental gate, the
 * device's record of opened URLs and the HTTP client's request count. They therefore clear or
 * sample those before tapping, and read the effects straight afterwards without running a frame.
 */
#include "crosspromo/IconAd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/services/Device.h"
#include "platform/services/ParentalGate.h"
#include "tests/support/TestEngine.h"

namespace {

using ty::IconAd;
using ty::IconFeed;
using ty::ParseIconFeed;

struct Expected {
  int id;
  bool active;
  std::string bundle_id;
  std::string image_link;
};

// `complete` is kept apart from the records because the two vary independently: an empty text is
// complete with no records, while a bad second entry leaves one record and an incomplete feed.
struct FeedCase {
  const char* name;
  std::string text;
  std::vector<Expected> ads;
  bool complete;
};

TEST(IconAdFeed, CutsTheResponseIntoRecords) {
  const std::string full =
      R"({"id":7,"bundle_id":"com.x.y","image_url":"u","active":true,"image_link":"http://h/i.png","hit_link":"http://h/hit"})";
  // The rows pin down the cutting rule: a record ends at a closing brace and has one character
  // before it, a bracket or a comma. With a newline and a comma in between, entry 2 cannot be
  // read, and entry 3 is lost with it although it is well formed itself.
  const std::vector<FeedCase> cases = {
      {"two entries", R"([{"id":1,"active":true},{"id":2,"active":false}])",
       {{1, true, "", ""}, {2, false, "", ""}}, true},
      {"every key", "[" + full + "]", {{7, true, "com.x.y", "http://h/i.png"}}, true},
      {"missing keys keep defaults", R"([{},{"bundle_id":"a.b"}])",
       {{0, false, "", ""}, {0, false, "a.b", ""}}, true},
      {"wrong types keep defaults", R"([{"id":"3","active":1,"image_link":5}])",
       {{0, false, "", ""}}, true},
      {"huge id clamps", R"([{"id":99999999999}])", {{2147483647, false, "", ""}}, true},
      {"two-character gap stops at that entry",
       "[{\"id\":1,\"active\":true}\n,{\"id\":2,\"active\":true},{\"id\":3}]",
       {{1, true, "", ""}}, false},
      {"bad first entry keeps nothing", R"([{"id":1,,},{"id":2}])", {}, false},
      {"no leading character loses the brace", R"({"id":1}])", {}, false},
      {"empty text", "", {}, true},
      {"text without a closing brace", R"([{"id":1,"active":true)", {}, true},
      {"text after the last brace is ignored", R"([{"id":4}]garbage{{{)", {{4, false, "", ""}}, true},
      {"lone brace", "}", {}, false},
  };
  for (const FeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const IconFeed feed = ParseIconFeed(c.text);
    EXPECT_EQ(feed.complete, c.complete);
    // Ends the test on a size mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(feed.ads.size(), c.ads.size());
    for (std::size_t i = 0; i < c.ads.size(); ++i) {
      EXPECT_EQ(feed.ads[i].id, c.ads[i].id);
      EXPECT_EQ(feed.ads[i].active, c.ads[i].active);
      EXPECT_EQ(feed.ads[i].bundle_id, c.ads[i].bundle_id);
      EXPECT_EQ(feed.ads[i].image_link, c.ads[i].image_link);
      EXPECT_FALSE(feed.ads[i].ready);
      EXPECT_EQ(feed.ads[i].myTexture, nullptr);
    }
  }
}

TEST(IconAdFeed, HostileInputNeverCrashes) {
  const std::string many = [] {
    std::string s = "[";
    for (int i = 0; i < 20000; ++i) s += "{\"id\":" + std::to_string(i) + "},";
    // Turns the last comma into the closing bracket, so one character separates the records
    // throughout.
    s.back() = ']';
    return s;
  }();
  const IconFeed big = ParseIconFeed(many);
  EXPECT_TRUE(big.complete);
  ASSERT_EQ(big.ads.size(), 20000u);
  EXPECT_EQ(big.ads.back().id, 19999);

  // The explicit length of 5 keeps the bytes behind the leading null, which would otherwise end
  // the string at once.
  const std::vector<std::string> hostile = {
      std::string(1 << 20, '}'), std::string(1 << 20, '{'), std::string("\0\xff}\x01}", 5),
      "[" + std::string(100000, '[') + "}"};
  for (const std::string& text : hostile) {
    const IconFeed feed = ParseIconFeed(text);
    EXPECT_TRUE(feed.ads.empty());
  }
  const IconAd bad = IconAd::CreateIconFromJSON("not json");
  EXPECT_EQ(bad.id, 0);
  EXPECT_FALSE(bad.active);
}

class IconAdCallTest : public ty::test::EngineTest {};

// A refused bundle id also holds back a valid hit link, as in the query row, whereas a refused hit
// link still lets the page open, as in the file row. The upper-case row requires the scheme check
// to ignore case.
TEST_F(IconAdCallTest, OpensTheStorePageAndRequestsTheHitLinkOnlyWhenTheyAreSafe) {
  engine->settings().Set("gate.enabled", "0");
  engine->settings().Set("store.detailsPrefix", "https://store.example/details?id=");
  struct Case {
    const char* name;
    std::string bundle, hit;
    bool opens;
    bool requests;
  };
  const std::vector<Case> cases = {
      {"good", "com.example.cranes_2", "http://127.0.0.1:9/hit", true, true},
      {"https hit", "a.b", "HTTPS://127.0.0.1:9/hit", true, true},
      {"bundle with a query", "a.b&x=1", "http://127.0.0.1:9/hit", false, false},
      {"empty bundle", "", "", false, false},
      {"file hit link", "a.b", "file:///etc/passwd", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ty::Device::ForgetOpenedURLs();
    IconAd ad;
    ad.bundle_id = c.bundle;
    ad.hit_link = c.hit;
    // Sampled per row and compared as a difference, since requests started by earlier rows may
    // still be counted.
    const std::size_t before = ty::HttpClient::InFlight();
    ad.CallIcon();
    EXPECT_EQ(ty::Device::OpenedURLCount(), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(ty::Device::LastOpenedURL(), "https://store.example/details?id=" + c.bundle);
    }
    EXPECT_EQ(ty::HttpClient::InFlight(), before + (c.requests ? 1 : 0));
  }
  ty::HttpClient::Shutdown();
}

// The first tap is cancelled and must leave both counters alone; the second is answered and must
// raise each by one.
TEST_F(IconAdCallTest, TheHitCountsOnlyOnceTheGateIsPassedAndThePageOpens) {
  engine->settings().Set("gate.enabled", "1");
  ty::Device::ForgetOpenedURLs();
  IconAd ad;
  ad.bundle_id = "com.example.cranes";
  ad.hit_link = "http://127.0.0.1:9/hit";
  const std::size_t before = ty::HttpClient::InFlight();
  ad.CallIcon();
  ASSERT_TRUE(ty::ParentalGate::Showing());
  EXPECT_EQ(ty::HttpClient::InFlight(), before) << "nothing before the gate";
  ty::ParentalGate::Cancel();
  EXPECT_EQ(ty::HttpClient::InFlight(), before) << "a closed gate requests nothing";
  EXPECT_EQ(ty::Device::OpenedURLCount(), 0);

  ad.CallIcon();
  auto* dialog = ty::GameObject::Find("ParentalGate")->GetComponent<ty::ParentalGateDialog>();
  // The answer is text, so each digit character is turned into its key number: '7' - '0' gives 7.
  for (char c : ty::ParentalGate::Answer()) dialog->Key(c - '0');
  EXPECT_EQ(ty::Device::OpenedURLCount(), 1);
  EXPECT_EQ(ty::HttpClient::InFlight(), before + 1);
  ty::HttpClient::Shutdown();
}

}  // namespace
