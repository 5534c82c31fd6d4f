#pragma once
// A level button: opens itself once the saved progress reaches its number.
// The scene stores every level button locked (lock overlay shown, button off).
#include "engine/core/Object.h"

class LevelBtn : public ty::Component {
  TY_COMPONENT(LevelBtn, ty::Component)
 public:
  int UnlockAtMe = 0;

  void Start() override;
};
