#pragma once
// The house consent dialog: a modal canvas "ConsentDialog" in the persistent
// scene with a friendly picture, a line for parents, and two big buttons,
// "ConsentAccept" (personalised ads allowed) and "ConsentDecline" (only
// non-personalised ads).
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

  void Accept() { Answer(true); }
  void Decline() { Answer(false); }
  void OnDestroy() override;

 private:
  void Answer(bool accepted);
  std::function<void(bool)> onAnswer_;
  bool answered_ = false;
};

}  // namespace ty::ads
