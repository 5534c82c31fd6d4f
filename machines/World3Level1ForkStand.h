#pragma once
// The fork carriage of the fork lifter: it moves at 10 x the step length per second.
#include "machines/ButtonPart.h"

class World3Level1ForkStand : public ButtonPart {
  TY_COMPONENT(World3Level1ForkStand, ButtonPart)
 public:
  World3Level1ForkStand() : ButtonPart(JointKind::Slider, 10, true) {}

  int StandDir = 0;

  void ForkStandUp();    // -1
  void ForkStandDown();  // +1
  void ForkStandStop();

 protected:
  int& Direction() override { return StandDir; }
};
