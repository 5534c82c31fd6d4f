#pragma once
// The tipping box of the dump truck in world 1, level 5.
#include "machines/ButtonPart.h"

class World1Level5CraneDumperBoxControl : public ButtonPart {
  TY_COMPONENT(World1Level5CraneDumperBoxControl, ButtonPart)
 public:
  World1Level5CraneDumperBoxControl() : ButtonPart(JointKind::Hinge, 10, false) {}

  int Dumper = 0;

  void DumperBoxOpen();   // +1
  void DumperBoxClose();  // -1
  void DumperBoxStop();

 protected:
  int& Direction() override { return Dumper; }
};
