#pragma once
// The parental gate: every link out of the app waits behind it. It is a
// modal dialog a small child cannot pass by tapping: the hold button
// ("GateHold") must be held for 3 s of real time while a ring around it
// fills; letting go (or sliding off it) early empties the ring. The close
// button ("GateClose") cancels. The dialog lives in the persistent scene, so
// a scene change does not take it away.
//
// Settings: gate.enabled (default 1; 0 passes every request at once).
#include <functional>

#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

namespace ty {

class ParentalGate {
 public:
  static constexpr double kHoldSeconds = 3;

  // Runs onPassed once an adult passes the gate, at once when the gate is
  // off; onCancelled when the dialog is closed instead. A request made while
  // the dialog is open replaces the earlier one, which counts as cancelled.
  static void Request(std::function<void()> onPassed, std::function<void()> onCancelled = {});
  static bool Showing();
  // Closes the open dialog as its close button does.
  static void Cancel();
  // How far the current hold is, 0..1 (0 when nothing shows).
  static float Progress();
};

// The hold button's behaviour.
class ParentalGateHold : public Component, public PointerHandler {
  TY_COMPONENT(ParentalGateHold, Component)
 public:
  float holdSeconds = static_cast<float>(ParentalGate::kHoldSeconds);
  std::function<void()> onHeld;

  bool holding() const { return !pointers_.empty(); }
  float progress() const { return progress_; }
  // Lets go of every pointer and empties the ring.
  void Reset();

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  // Leaving the app mid-hold lets go: a hold must be one unbroken press.
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Let(int pointerId);
  void Show();
  std::vector<int> pointers_;  // pointers holding it, over it
  double since_ = 0;           // real time the hold began
  float progress_ = 0;
  bool done_ = false;
};

// The dialog itself: keeps the pending request.
class ParentalGateDialog : public Component {
  TY_COMPONENT(ParentalGateDialog, Component)
 public:
  std::function<void()> onPassed, onCancelled;
  void Pass();
  void Close();
  void OnDestroy() override;
};

}  // namespace ty
