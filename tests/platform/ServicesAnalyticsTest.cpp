// The analytics service's log file: shapes, appending, odd texts, switching off.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/platform/ServicesSupport.h"

namespace ty::test {
namespace {

using nlohmann::json;

class ServicesAnalyticsTest : public ServicesTest {};

TEST_F(ServicesAnalyticsTest, EveryKindLandsAsOneLineInOrderAcrossRestarts) {
  // The directory is named here and passed to both engine starts, so that the second run finds the
  // first run's log.
  const std::string dir = TempDir("analytics-restart");
  EngineConfig cfg;
  cfg.dataDir = dir;
  StartEngine(cfg);
  AnalyticsService::Initialize();
  AnalyticsService::Progression(ProgressionStatus::Start, "MainMenu", 0);
  AnalyticsService::Design("MainMenu:Play_Button:0");
  AnalyticsService::EndSession();
  StartEngine(cfg);  // a new run keeps what the last one wrote
  AnalyticsService::Progression(ProgressionStatus::Complete, "World1Level1",
                                "World1Level1_Scene_Complete", 3);
  AnalyticsService::Progression(ProgressionStatus::Fail, "World2Level5", "World2Level5_Scene_Fail",
                                12);
  AnalyticsService::Ad(AnalyticsService::kFailedShow, AnalyticsService::kRewardedVideo, "Unity",
                       "Rewarded_Android");
  EXPECT_EQ(AnalyticsService::LogPath(), dir + "/analytics.jsonl");
  // Initialize adds no line of its own, so the list begins with the first progression event. A
  // single name is still written as an array, and the lines of the second run follow those of the
  // first.
  const std::vector<json> want = {
      {{"kind", "progression"}, {"status", "start"}, {"names", {"MainMenu"}}, {"score", 0}},
      {{"kind", "design"}, {"id", "MainMenu:Play_Button:0"}},
      {{"kind", "session_end"}},
      {{"kind", "progression"},
       {"status", "complete"},
       {"names", {"World1Level1", "World1Level1_Scene_Complete"}},
       {"score", 3}},
      {{"kind", "progression"},
       {"status", "fail"},
       {"names", {"World2Level5", "World2Level5_Scene_Fail"}},
       {"score", 12}},
      {{"kind", "ad"},
       {"action", "failed_show"},
       {"type", "rewarded_video"},
       {"network", "Unity"},
       {"placement", "Rewarded_Android"}},
  };
  // The expected objects have no time field although the raw lines carry one, so Events has to
  // hand them back without it.
  EXPECT_EQ(Events(), want);
  EXPECT_EQ(Events("progression").size(), 3u);
  EXPECT_EQ(Events("ad"), std::vector<json>{want.back()});
  // The engine goes before its directory, so it is not left running on deleted files.
  engine.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(ServicesAnalyticsTest, OddTextsStayOneReadableLineEach) {
  // A raw newline would split its event over two lines, neither of them valid JSON. The fourth
  // text is valid UTF-8, while byte 0xff can't occur in UTF-8 and has to be substituted before the
  // line can be written as JSON.
  const std::vector<std::string> ids = {"quote\" and backslash\\", "new\nline", "tab\there",
                                        "caf\xc3\xa9", "bad byte \xff end"};
  for (auto& id : ids) AnalyticsService::Design(id);
  std::ifstream in(AnalyticsService::LogPath());
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    json j = json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    // The first four must come back exactly. For the fifth only the part before the bad byte is
    // compared, which leaves the substitute open.
    if (n < 4)
      EXPECT_EQ(j["id"], ids[n]);
    else
      EXPECT_EQ(j["id"].get<std::string>().rfind("bad byte ", 0), 0u);  // replaced, not lost
    ++n;
  }
  EXPECT_EQ(n, ids.size());
}

TEST_F(ServicesAnalyticsTest, StampIsTodaysWallClockInUtc) {
  AnalyticsService::Design("x");
  auto lines = AnalyticsService::ReadLog();
  ASSERT_EQ(lines.size(), 1u);
  std::tm tm{};
  ASSERT_TRUE(strptime(lines[0]["time"].get<std::string>().c_str(), "%Y-%m-%dT%H:%M:%S", &tm));
  // timegm reads the fields as UTC, where mktime would apply the local zone. The one-hour limit
  // allows for a slow run but catches a stamp in local time: at UTC+2 it would be 7200 seconds
  // off.
  const double off = std::difftime(timegm(&tm), std::time(nullptr));
  EXPECT_LT(std::abs(off), 3600) << lines[0].dump();
}

// The switch takes effect between calls without an engine restart. The single event at the end
// shows that those sent while it was off are dropped, not held back for later.
TEST_F(ServicesAnalyticsTest, SwitchedOffWritesNothing) {
  Set("analytics.enabled", "0");
  AnalyticsService::Progression(ProgressionStatus::Start, "MainMenu", 0);
  AnalyticsService::Design("MainMenu:Play_Button:0");
  AnalyticsService::EndSession();
  EXPECT_FALSE(std::filesystem::exists(AnalyticsService::LogPath()));
  Set("analytics.enabled", "1");
  AnalyticsService::Design("back");
  EXPECT_EQ(Events().size(), 1u);
}

}  // namespace
}  // namespace ty::test
