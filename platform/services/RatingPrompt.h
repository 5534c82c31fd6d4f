#pragma once
// The rating prompt: counts the game's custom events (a finished level) and,
// by its own rules, asks with a friendly modal dialog whether the family
// would rate the game. Its buttons: "RateYes" opens the store page
// "market://details?id=" + the store identifier through Device::OpenURL (so
// behind the parental gate), "RateLater" asks again after some days,
// "RateNo" never asks again. Once the store page was opened it never asks
// again either; when the gate is closed instead it counts as "later".
//
// It asks when nothing was answered, the install is old enough, the game was
// started often enough, enough events happened and no reminder date is
// ahead. Settings (defaults): rating.days (3), rating.launches (3),
// rating.events (3), rating.remindDays (2); rating.now pretends the date
// (seconds since 1970, or "YYYY-MM-DD" / "YYYY-MM-DDTHH:MM:SS", UTC).
//
// State lives in <data-dir>/rating.json: install time, launches, events, the
// answer and the reminder date. One launch is counted per process start, the
// first time the prompt is touched (or NoteLaunch is called at start-up).
#include <ctime>
#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace ty {

class RatingPrompt {
 public:
  struct State {
    std::time_t installTime = 0;
    int launches = 0;
    int events = 0;
    std::string answer;           // "", "rate" or "no"
    std::time_t remindAfter = 0;  // 0: no reminder date
  };
  struct Rules {
    double days = 3;
    int launches = 3;
    int events = 3;
    double remindDays = 2;
  };
  enum class Choice { Rate, Later, No };

  // Counts one event, then shows the dialog if it is due.
  static void CustomEvent();
  static void CountEvent();
  // Shows the dialog if it is due and not already showing; true when it
  // shows. onClosed runs when that dialog closes, whatever the answer.
  static bool ShowIfDue(std::function<void()> onClosed = {});
  static bool IsDue();
  static bool Showing();
  // Answers the open dialog as its buttons do; nothing when none shows.
  static void Answer(Choice choice);

  // Counts this process start as a launch, once.
  static void NoteLaunch();
  // Forgets that this start was counted, so the next touch counts as a new
  // start (a restart in tests).
  static void ForgetLaunch();

  static State Current();  // counts the launch too, like every touch
  static Rules CurrentRules();
  static bool Due(const State& state, const Rules& rules, std::time_t now);
  static std::time_t Now();
  static std::string StatePath();
  static std::string TimeText(std::time_t t);
  static bool ParseTime(const std::string& text, std::time_t& out);
};

// The open dialog; keeps the close action.
class RatingPromptDialog : public Component {
  TY_COMPONENT(RatingPromptDialog, Component)
 public:
  std::function<void()> onClosed;
  void RateYes() { RatingPrompt::Answer(RatingPrompt::Choice::Rate); }
  void RateLater() { RatingPrompt::Answer(RatingPrompt::Choice::Later); }
  void RateNo() { RatingPrompt::Answer(RatingPrompt::Choice::No); }
};

}  // namespace ty
