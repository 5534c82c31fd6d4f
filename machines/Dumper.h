#pragma once
// The dump truck's tipping box. Up tips it (-1), down lowers it (+1).
#include "machines/ButtonPart.h"

class Dumper : public ButtonPart {
  TY_COMPONENT(Dumper, ButtonPart)
 public:
  Dumper() : ButtonPart(JointKind::Hinge, 10, false) {}

  int DirectionDumper = 0;

  void DumperUp();    // -1
  void DumperDown();  // +1
  void DumperStop();  // also zeroes the motor speed at once

  void Start() override;  // also resets the direction

 protected:
  int& Direction() override { return DirectionDumper; }
};
