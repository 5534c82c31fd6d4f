#pragma once
// The game's analytics wrapper: turns the game's calls into the analytics
// service's events. Holds no state.
#include <string>

class G_Analytics {
 public:
  static void initialize();
  // Design event "screenName:" + screenName.
  static void LogScreen(const std::string& screenName);
  // Design event eventCategory:eventName:value, the value written as text.
  static void LogEvent(const std::string& eventCategory, const std::string& eventName, float value);
  // Progression GamePlay/Level with the level as score, then a design event.
  static void LogLevelStart(int levelNo);
  static void LogLevelComplete(int levelNo);
  static void LogLevelFail(int levelNo);
  // Ad events for rewarded video; the scene is the network name, the value the placement.
  static void rewardedVideoFailed(const std::string& scene, int value);
  static void rewardGivenToUser(const std::string& scene, int value);
  // Ends the analytics session.
  static void GameOver();

  // A number as the ids carry it: whole numbers with no decimal point or
  // group separators (3 -> "3"), others in their shortest exact form (2.5).
  static std::string ValueText(float value);
};
