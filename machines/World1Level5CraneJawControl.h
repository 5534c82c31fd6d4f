#pragma once
// The grab jaw of the crane in world 1, level 5.
#include "machines/ButtonPart.h"

class World1Level5CraneJawControl : public ButtonPart {
  TY_COMPONENT(World1Level5CraneJawControl, ButtonPart)
 public:
  World1Level5CraneJawControl() : ButtonPart(JointKind::Hinge, 40, false) {}

  int jaw = 0;

  void JawOpen();   // +1
  void JawClose();  // -1
  void JawStop();

 protected:
  int& Direction() override { return jaw; }
};
