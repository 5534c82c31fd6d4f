// Every wrapper operation, checked as the exact lines it leaves in the log.
#include "analytics/G_Analytics.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "tests/platform/ServicesSupport.h"

namespace ty::test {
namespace {

using nlohmann::json;

// Checks what each analytics call leaves in the log file, first as parsed events and then as raw
// text. Small builders make the expected JSON objects, and a table pairs each call with the
// ordered list of events it must write. The log is deleted before each case, so Events() returns
// the lines of that call alone. Parsed objects compare equal whatever their key order, so a second
// test reads the file directly to check key order and the time stamp.
json Design(const std::string& id) {
  return {{"kind", "design"}, {"id", id}};
}
// The score stays a JSON number, so an event that wrote it as text would not compare equal.
json Progress(const std::string& status, std::vector<std::string> names, int score) {
  return {{"kind", "progression"}, {"status", status}, {"names", names}, {"score", score}};
}
// The type is fixed because the ad cases here all concern rewarded videos. The wrapper's first
// argument lands in network and its number, as text, in placement: ("World1Level2", 5) gives
// "World1Level2" and "5".
json AdEvent(const std::string& action, const std::string& network, const std::string& placement) {
  return {{"kind", "ad"},
          {"action", action},
          {"type", "rewarded_video"},
          {"network", network},
          {"placement", placement}};
}

class G_AnalyticsTest : public ServicesTest {};

TEST_F(G_AnalyticsTest, EachOperationSendsItsEventsInOrder) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<json> lines;
  };
  // Vector equality checks order and number as well as content: a level start must write its
  // progression event before its design event, and an empty list means that nothing may be
  // written. The number cases fix the text form: 0.1f becomes "0.1" without float noise, -0.0f
  // loses its sign, and 1234567 is below 2^24, so even a float holds it exactly.
  const std::vector<Case> cases = {
      {"initialize writes nothing", [] { G_Analytics::initialize(); }, {}},
      {"screen", [] { G_Analytics::LogScreen("MainMenu"); }, {Design("screenName:MainMenu")}},
      {"back button of level 1",
       [] { G_Analytics::LogEvent("World1Level1", "BackBtn", 3); },
       {Design("World1Level1:BackBtn:3")}},
      {"value 0",
       [] { G_Analytics::LogEvent("MainMenu", "Play_Button", 0); },
       {Design("MainMenu:Play_Button:0")}},
      {"world 2 button",
       [] {
         G_Analytics::LogEvent("Selection_Scene", "World_Level_Number" + std::to_string(2), 1);
       },
       {Design("Selection_Scene:World_Level_Number2:1")}},
      {"replay of World2Level4",
       [] { G_Analytics::LogEvent("World2Level4", "RepalyBtn", 11); },
       {Design("World2Level4:RepalyBtn:11")}},
      {"two digits",
       [] { G_Analytics::LogEvent("World2Level5", "NextBtn", 12); },
       {Design("World2Level5:NextBtn:12")}},
      {"negative", [] { G_Analytics::LogEvent("a", "b", -7); }, {Design("a:b:-7")}},
      {"negative zero", [] { G_Analytics::LogEvent("a", "b", -0.0f); }, {Design("a:b:0")}},
      {"no group separators",
       [] { G_Analytics::LogEvent("a", "b", 1234567); },
       {Design("a:b:1234567")}},
      {"fraction", [] { G_Analytics::LogEvent("a", "b", 2.5f); }, {Design("a:b:2.5")}},
      {"short fraction", [] { G_Analytics::LogEvent("a", "b", 0.1f); }, {Design("a:b:0.1")}},
      {"empty parts", [] { G_Analytics::LogEvent("", "", 1); }, {Design("::1")}},
      {"level start",
       [] { G_Analytics::LogLevelStart(4); },
       {Progress("start", {"GamePlay", "Level"}, 4), Design("GamePlay:LevelMode:4")}},
      {"level complete",
       [] { G_Analytics::LogLevelComplete(7); },
       {Progress("complete", {"GamePlay", "Level"}, 7), Design("LevelComplete:levelNumber:7")}},
      {"level fail",
       [] { G_Analytics::LogLevelFail(12); },
       {Progress("fail", {"GamePlay", "Level"}, 12), Design("LevelFail:levelNumber:12")}},
      {"rewarded video failed",
       [] { G_Analytics::rewardedVideoFailed("World1Level2", 5); },
       {AdEvent("failed_show", "World1Level2", "5")}},
      {"reward given",
       [] { G_Analytics::rewardGivenToUser("MainMenu", 0); },
       {AdEvent("reward_received", "MainMenu", "0")}},
      {"game over", [] { G_Analytics::GameOver(); }, {json{{"kind", "session_end"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a file that does not exist is no error, which matters for the first case and for
    // the one after it, since initialize writes nothing.
    std::filesystem::remove(AnalyticsService::LogPath());
    c.call();
    EXPECT_EQ(Events(), c.lines);
  }
}

TEST_F(G_AnalyticsTest, LinesKeepTheShapeKindFirstAndAWallClockStamp) {
  G_Analytics::LogEvent("World1Level1", "BackBtn", 3);
  // Calls the service directly, which allows a progression with a single name; the wrapper's level
  // calls send two.
  AnalyticsService::Progression(ProgressionStatus::Start, "MainMenu", 0);
  std::ifstream in(AnalyticsService::LogPath());
  std::string design, progression, extra;
  ASSERT_TRUE(std::getline(in, design));
  ASSERT_TRUE(std::getline(in, progression));
  // A third read has to fail, which proves that two calls wrote exactly two lines.
  EXPECT_FALSE(std::getline(in, extra)) << extra;
  // The pattern starts at the comma before the key and ends with the closing brace, so time has to
  // be the last key. It also demands three digits of milliseconds and a Z.
  const std::regex stamp(R"(,"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z"\})");
  // rfind with position 0 can match only at the start of the line, so this is a prefix test that
  // stops just before the changing time value.
  EXPECT_EQ(design.rfind(R"({"kind":"design","id":"World1Level1:BackBtn:3","time":")", 0), 0u)
      << design;
  EXPECT_EQ(
      progression.rfind(
          R"({"kind":"progression","status":"start","names":["MainMenu"],"score":0,"time":")", 0),
      0u)
      << progression;
  EXPECT_TRUE(std::regex_search(design, stamp)) << design;
  EXPECT_TRUE(std::regex_search(progression, stamp)) << progression;
}

}  // namespace
}  // namespace ty::test
