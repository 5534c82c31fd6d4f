#pragma once
// The house consent dialog, for grown-ups: a modal canvas "ConsentDialog" in
// the persistent scene with the question in words and two buttons,
// "ConsentDecline" (only non-personalised ads; one tap) and "ConsentAccept"
// (personalised ads allowed, once the parental gate is passed).
#include <functional>

#include "engine/core/Object.h"

namespace ty::ads {

class ConsentDialogView : public Component {
  TY_COMPONENT(ConsentDialogView, Component)
 public:
  static constexpr int kSortingOrder = 900;
  static constexpr const char* kAcceptButton = "ConsentAccept";
  static constexpr const char* kDeclineButton = "ConsentDecline";

  // Opens the dialog; onAnswer(accepted) runs once, when a button is pressed.
  static ConsentDialogView* Open(std::function<void(bool accepted)> onAnswer);
  static ConsentDialogView* Showing();

  // Asks for the parental gate, then answers yes.
  void Accept();
  void Decline() { Answer(false); }
  void OnDestroy() override;

 private:
  void Answer(bool accepted);
  std::function<void(bool)> onAnswer_;
  bool answered_ = false;
};

}  // namespace ty::ads
