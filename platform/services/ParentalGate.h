#pragma once
// The parental gate: every link out of the app waits behind it. It is a
// modal dialog that asks for reading, which a small child cannot do: a
// random three-digit number is written in words ("seven, two, five") above
// a keypad of the digits "GateKey0" .. "GateKey9". The right three digits in
// order pass; a wrong digit closes the gate, as its close button
// ("GateClose") does. Each opening draws a new number. The dialog lives in
// the persistent scene, so a scene change does not take it away.
//
// Settings: gate.enabled (default 1; 0 passes every request at once);
// gate.seed (a number: the same numbers every run, for pictures).
// Scripts may also pass it by reading ParentalGateDialog.answer from a
// state dump and tapping those keys.
#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace ty {

class ParentalGate {
 public:
  static constexpr int kDigits = 3;

  // Runs onPassed once an adult passes the gate, at once when the gate is
  // off; onCancelled when the dialog is closed instead. A request made while
  // the dialog is open replaces the earlier one, which counts as cancelled,
  // and draws a new number.
  static void Request(std::function<void()> onPassed, std::function<void()> onCancelled = {});
  static bool Showing();
  // Closes the open dialog as its close button does.
  static void Cancel();
  // The digits the open gate wants ("" when none shows), and how many of
  // them have been entered.
  static std::string Answer();
  static int Entered();
  // "7", "2", "5" -> "seven, two, five".
  static std::string InWords(const std::string& digits);
};

// The dialog itself: keeps the pending request and the number.
class ParentalGateDialog : public Component {
  TY_COMPONENT(ParentalGateDialog, Component)
 public:
  std::function<void()> onPassed, onCancelled;
  std::string answer;  // the digits wanted
  int entered = 0;     // digits typed right so far

  // A new number, nothing entered.
  void Draw();
  // A keypad key: the next digit passes on, a wrong one closes.
  void Key(int digit);
  void Pass();
  void Close();
  void OnDestroy() override;

 private:
  void Show();
};

}  // namespace ty
