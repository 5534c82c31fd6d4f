#pragma once
// The analytics service: every event becomes one JSON line appended to
// <data-dir>/analytics.jsonl, with the wall-clock "time" it was sent (UTC,
// ISO 8601 with milliseconds), in these shapes:
//   {"kind":"progression","status":"start","names":["MainMenu"],"score":0,"time":"..."}
//   {"kind":"design","id":"MainMenu:Play_Button:0","time":"..."}
//   {"kind":"ad","action":"failed_show","type":"rewarded_video","network":"...","placement":"...","time":"..."}
//   {"kind":"session_end","time":"..."}
// Initialize starts a session but writes no line, so the file holds only what
// the game reports. Events sent before Initialize or after EndSession are
// still kept: a session starts on its own with the next event.
//
// Settings: analytics.enabled (default 1; 0 writes nothing).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ty {

enum class ProgressionStatus { Start, Complete, Fail };

class AnalyticsService {
 public:
  // The ad actions and type the game reports.
  static constexpr const char* kFailedShow = "failed_show";
  static constexpr const char* kRewardReceived = "reward_received";
  static constexpr const char* kRewardedVideo = "rewarded_video";

  static void Initialize();
  static bool IsInitialized();
  static void Progression(ProgressionStatus status, const std::string& name, int score);
  static void Progression(ProgressionStatus status, const std::string& name,
                          const std::string& name2, int score);
  static void Design(const std::string& id);
  static void Ad(const std::string& action, const std::string& type, const std::string& network,
                 const std::string& placement);
  static void EndSession();

  // "start", "complete", "fail".
  static const char* StatusName(ProgressionStatus status);
  // <data-dir>/analytics.jsonl of the running engine; empty without one.
  static std::string LogPath();
  // The lines of the log that parse, in order; only those of one kind when
  // kind is given. For tests and tools.
  static std::vector<nlohmann::json> ReadLog(const std::string& kind = "");
};

}  // namespace ty
