// The rating prompt: when it asks, what its buttons do, and what it keeps.
#include "platform/services/RatingPrompt.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/services/Device.h"
#include "platform/services/ParentalGate.h"
#include "tests/platform/ServicesSupport.h"

namespace ty::test {
namespace {

using nlohmann::json;
constexpr double kDay = 86400;
constexpr const char* kToday = "2024-06-10T12:00:00Z";
// NAN marks "no reminder" so that 0 stays free to mean "due right now". It compares unequal even
// to itself, which is why WriteState tests it with isnan.
const double kNoReminder = NAN;

// Time never passes by itself here. The prompt reads its clock from the rating.now setting, and
// stored times are written relative to Today(), so a row can sit exactly on a limit.
class ServicesRatingTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Fresh();
  }
  // A fresh install dir and a new process start, on a known date.
  void Fresh() {
    StartEngine();
    // The prompt counts one launch per process start, and a single test process plays many starts.
    // Without this call, the next row would not count a launch of its own.
    RatingPrompt::ForgetLaunch();
    Device::ForgetOpenedURLs();
    Set("rating.now", kToday);
    // With the gate off, RateYes opens the store link directly. The gate test turns it on again.
    Set("gate.enabled", "0");
    OpenScene("RatingGame", [](Scene&) {});
  }
  static std::time_t Today() {
    std::time_t t = 0;
    EXPECT_TRUE(RatingPrompt::ParseTime(kToday, t));
    return t;
  }
  void SetDay(double days) {
    // This passes plain seconds, while Fresh() passes date text, so the tests use the setting in
    // both forms.
    Set("rating.now", std::to_string(Today() + static_cast<std::time_t>(days * kDay)));
  }
  // State as the earlier runs left it.
  void WriteState(double installedDaysAgo, int launches, int events, const std::string& answer = "",
                  double remindInDays = kNoReminder) {
    // Ages count backwards from Today() and reminders forwards. An age of 3 gives an install time
    // 259,200 seconds earlier, and a reminder of -1 is one that fell due yesterday.
    json j = {{"installTime",
               RatingPrompt::TimeText(Today() - static_cast<std::time_t>(installedDaysAgo * kDay))},
              {"launches", launches},
              {"events", events},
              {"answer", answer},
              {"remindAfter", nullptr}};
    if (!std::isnan(remindInDays))
      j["remindAfter"] =
          RatingPrompt::TimeText(Today() + static_cast<std::time_t>(remindInDays * kDay));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // prompt reads it.
    std::ofstream(RatingPrompt::StatePath()) << j.dump();
  }
  json StateFile() {
    std::ifstream in(RatingPrompt::StatePath());
    // With exceptions off, unreadable text gives a discarded value instead of a throw.
    return json::parse(in, nullptr, false);
  }
  // Shown in full: every button on screen.
  bool DialogShows() {
    engine->Frame();
    // The buttons must agree with Showing() both ways: all three exist while it is true, and none
    // is left behind when it is false.
    const bool shows = RatingPrompt::Showing();
    EXPECT_EQ(shows, GameObject::Find("RateYes") != nullptr);
    EXPECT_EQ(shows, GameObject::Find("RateLater") != nullptr);
    EXPECT_EQ(shows, GameObject::Find("RateNo") != nullptr);
    return shows;
  }
};

TEST_F(ServicesRatingTest, AsksOnlyWhenEveryRuleHolds) {
  struct Case {
    const char* what;
    bool earlierRuns;
    double installedDaysAgo;
    int launches, events;  // before this start and this event
    std::string answer = "";
    double remindInDays = kNoReminder;
    std::vector<std::pair<const char*, const char*>> settings = {};
    bool asks = false;
  };
  // Counts are those before the row's own start and event, which add one each. So 2 launches and 2
  // events become 3 and 3, which together with 3 days just meets the default rules; the rows after
  // it each miss one rule, pass well beyond them, or change the rules by settings.
  const Case cases[] = {
      {"first event of a fresh install", false, 0, 0, 0},
      {"third day, third launch, third event", true, 3, 2, 2, "", kNoReminder, {}, true},
      {"not quite three days", true, 2.99, 2, 2},
      {"second launch", true, 5, 1, 8},
      {"second event", true, 5, 8, 1},
      {"long after, many times", true, 40, 20, 30, "", kNoReminder, {}, true},
      {"rated before", true, 40, 20, 30, "rate"},
      {"said no before", true, 40, 20, 30, "no"},
      {"reminder tomorrow", true, 40, 20, 30, "", 1},
      {"reminder was due yesterday", true, 40, 20, 30, "", -1, {}, true},
      {"reminder due right now", true, 40, 20, 30, "", 0, {}, true},
      {"own rules: at once",
       false,
       0,
       0,
       0,
       "",
       kNoReminder,
       {{"rating.days", "0"}, {"rating.launches", "1"}, {"rating.events", "1"}},
       true},
      {"own rules: more events", true, 40, 20, 3, "", kNoReminder, {{"rating.events", "5"}}},
      {"own rules: fewer days", true, 1, 2, 2, "", kNoReminder, {{"rating.days", "0.5"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    // Settings belong to the engine that Fresh() has just replaced, so they can only be set after
    // it.
    for (auto [k, v] : c.settings) Set(k, v);
    // Without earlier runs no state file is written, and the prompt has to start from nothing.
    if (c.earlierRuns)
      WriteState(c.installedDaysAgo, c.launches, c.events, c.answer, c.remindInDays);
    RatingPrompt::CustomEvent();
    EXPECT_EQ(DialogShows(), c.asks);
    const RatingPrompt::State s = RatingPrompt::Current();
    // Counting goes on even when nothing is asked, including after a final answer such as "no".
    EXPECT_EQ(s.launches, c.launches + 1);
    EXPECT_EQ(s.events, c.events + 1);
  }
}

TEST_F(ServicesRatingTest, CountsOneLaunchPerStartAndKeepsItsStateInTheDataDir) {
  RatingPrompt::NoteLaunch();
  RatingPrompt::CustomEvent();
  // CountEvent adds to the count without opening the dialog, unlike CustomEvent, which also asks
  // when due.
  RatingPrompt::CountEvent();
  EXPECT_EQ(RatingPrompt::Current().launches, 1);
  json j = StateFile();
  EXPECT_EQ(j["installTime"], kToday);
  EXPECT_EQ(j["launches"], 1);
  EXPECT_EQ(j["events"], 2);
  EXPECT_EQ(j["answer"], "");
  EXPECT_TRUE(j["remindAfter"].is_null());

  // Two more starts, days later: the third one's third event asks.
  SetDay(1);
  // The data dir stays the same, so forgetting the launch acts as a restart that finds the earlier
  // state file.
  RatingPrompt::ForgetLaunch();
  EXPECT_EQ(RatingPrompt::Current().launches, 2);
  // Day 3 brings the third launch, and the event below raises the stored 2 to 3, so all three
  // default limits are met exactly.
  SetDay(3);
  RatingPrompt::ForgetLaunch();
  RatingPrompt::CustomEvent();
  EXPECT_TRUE(DialogShows());
  EXPECT_EQ(RatingPrompt::Current().launches, 3);
  EXPECT_EQ(RatingPrompt::Current().installTime, Today());
  EXPECT_FALSE(RatingPrompt::ShowIfDue());  // not twice at once
}

TEST_F(ServicesRatingTest, AnswersDecideWhetherItAsksAgain) {
  struct Case {
    const char* button;
    const char* storeId;
    std::string url;  // the link opened, if any
    std::string answer;
    bool asksInTwoDays;
  };
  const Case cases[] = {
      {"RateYes", nullptr, "market://details?id=com.truckyard.kids", "rate", false},
      {"RateYes", "org.example.trucks", "market://details?id=org.example.trucks", "rate", false},
      {"RateNo", nullptr, "", "no", false},
      {"RateLater", nullptr, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Fresh();
    if (c.storeId) Set("app.storeId", c.storeId);
    WriteState(10, 5, 5);
    int closed = 0;
    RatingPrompt::CountEvent();
    // ShowIfDue is called directly because it takes the callback that counts closings.
    ASSERT_TRUE(RatingPrompt::ShowIfDue([&] { ++closed; }));
    engine->Frame();
    Tap(c.button);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(DialogShows());
    EXPECT_EQ(Device::LastOpenedURL(), c.url);
    EXPECT_EQ(RatingPrompt::Current().answer, c.answer);
    // "Later" sets the reminder two days ahead, so day 1.99 must stay quiet and day 2 must ask.
    // The other answers stay quiet on both days.
    SetDay(1.99);
    RatingPrompt::CustomEvent();
    EXPECT_FALSE(DialogShows());
    SetDay(2);
    RatingPrompt::CustomEvent();
    EXPECT_EQ(DialogShows(), c.asksInTwoDays);
  }
}

TEST_F(ServicesRatingTest, TheStoreLinkWaitsForTheGateAndAClosedGateMeansLater) {
  Set("gate.enabled", "1");
  WriteState(10, 5, 5);
  RatingPrompt::CustomEvent();
  ASSERT_TRUE(DialogShows());
  Tap("RateYes");
  EXPECT_FALSE(RatingPrompt::Showing());
  ASSERT_TRUE(ParentalGate::Showing());
  // Giving up at the gate must not store "rate". The answer stays empty and the reminder moves two
  // days on, just as if RateLater had been tapped.
  Tap("GateClose");
  EXPECT_EQ(Device::OpenedURLCount(), 0);
  RatingPrompt::State s = RatingPrompt::Current();
  EXPECT_EQ(s.answer, "");
  EXPECT_EQ(s.remindAfter, Today() + static_cast<std::time_t>(2 * kDay));

  SetDay(2);
  RatingPrompt::CustomEvent();
  ASSERT_TRUE(DialogShows());
  Tap("RateYes");
  // Each character of the answer names one key, so '7' taps GateKey7.
  for (char c : ParentalGate::Answer()) Tap(std::string("GateKey") + c);
  EXPECT_EQ(Device::LastOpenedURL(), "market://details?id=com.truckyard.kids");
  EXPECT_EQ(RatingPrompt::Current().answer, "rate");
}

TEST_F(ServicesRatingTest, ABrokenStateFileIsMovedAsideAndCountingStartsAgain) {
  // The cases are text that is not JSON, JSON that is not an object, an object lacking fields, and
  // one with an answer no button stores.
  const std::string broken[] = {"{not json", "[1,2]", R"({"launches":4})",
                                R"({"installTime":"2024-01-01","answer":"maybe"})"};
  for (const std::string& text : broken) {
    SCOPED_TRACE(text);
    Fresh();
    std::ofstream(RatingPrompt::StatePath()) << text;
    // The capture must exist before the first call that reads the file, or the message is missed.
    LogCapture log;
    RatingPrompt::CountEvent();
    EXPECT_TRUE(log.Contains("is broken"));
    EXPECT_TRUE(std::filesystem::exists(RatingPrompt::StatePath() + ".corrupt"));
    RatingPrompt::State s = RatingPrompt::Current();
    EXPECT_EQ(s.installTime, Today());
    // Nothing is salvaged from the broken file: a stored launch count of 4 still leads to 1, not
    // 5.
    EXPECT_EQ(s.launches, 1);
    EXPECT_EQ(s.events, 1);
  }
}

}  // namespace
}  // namespace ty::test
