#pragma once
// The system back key (Escape) on a screen that has a back button: the key
// going down presses that button, as a tap would (its sound, its press and
// its action). In a level it is the pause button. A button that is hidden or
// switched off at that moment (the popup is open) is not pressed.
#include "engine/core/Object.h"

class BackKey : public ty::Component {
  TY_COMPONENT(BackKey, ty::Component)
 public:
  ty::Ref<ty::GameObject> button;

  void Update() override;
};
