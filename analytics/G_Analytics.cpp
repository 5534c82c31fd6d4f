/*
 * Each level call sends a progression event with the level as an integer, then a design event
 * through LogEvent, which has ValueText write the number. The ad calls carry integers and use
 * std::to_string instead. Nothing is kept between calls.
 */
#include "analytics/G_Analytics.h"

#include <charconv>
#include <cmath>

#include "platform/services/AnalyticsService.h"

using ty::AnalyticsService;
using ty::ProgressionStatus;

void G_Analytics::initialize() {
  AnalyticsService::Initialize();
}

void G_Analytics::LogScreen(const std::string& screenName) {
  AnalyticsService::Design("screenName:" + screenName);
}

void G_Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName,
                           float value) {
  // LogEvent("GamePlay", "LevelMode", 3) sends "GamePlay:LevelMode:3". The parts are joined as
  // they are, so a colon inside a name would read as one more part.
  AnalyticsService::Design(eventCategory + ":" + eventName + ":" + ValueText(value));
}

void G_Analytics::LogLevelStart(int levelNo) {
  AnalyticsService::Progression(ProgressionStatus::Start, "GamePlay", "Level", levelNo);
  LogEvent("GamePlay", "LevelMode", static_cast<float>(levelNo));
}

void G_Analytics::LogLevelComplete(int levelNo) {
  AnalyticsService::Progression(ProgressionStatus::Complete, "GamePlay", "Level", levelNo);
  LogEvent("LevelComplete", "levelNumber", static_cast<float>(levelNo));
}

void G_Analytics::LogLevelFail(int levelNo) {
  AnalyticsService::Progression(ProgressionStatus::Fail, "GamePlay", "Level", levelNo);
  LogEvent("LevelFail", "levelNumber", static_cast<float>(levelNo));
}

void G_Analytics::rewardedVideoFailed(const std::string& scene, int value) {
  AnalyticsService::Ad(AnalyticsService::kFailedShow, AnalyticsService::kRewardedVideo, scene,
                       std::to_string(value));
}

void G_Analytics::rewardGivenToUser(const std::string& scene, int value) {
  AnalyticsService::Ad(AnalyticsService::kRewardReceived, AnalyticsService::kRewardedVideo, scene,
                       std::to_string(value));
}

void G_Analytics::GameOver() {
  AnalyticsService::EndSession();
}

std::string G_Analytics::ValueText(float value) {
  // NaN and the infinities are settled first because std::to_chars would spell them "nan" and
  // "inf".
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // -0 too
  // Every float at or above 2^24 is whole; below 1e18 it prints as digits.
  if (value == std::trunc(value) && std::fabs(value) < 1e18f)
    return std::to_string(static_cast<long long>(value));
  // The shortest form of a float that reads back unchanged fits easily in 32 characters.
  // std::to_chars writes no terminating zero, so the string is built from the start and the end
  // pointer.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}
