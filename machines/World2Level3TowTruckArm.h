/*
 * Direction() gives ButtonPart a reference to ArmDirY, so the base class works on the same
 * direction value that this class exposes.
 */
#pragma once
// The lifting arm of the tow truck.
#include "machines/ButtonPart.h"

class World2Level3TowTruckArm : public ButtonPart {
  TY_COMPONENT(World2Level3TowTruckArm, ButtonPart)
 public:
  World2Level3TowTruckArm() : ButtonPart(JointKind::Hinge, 20, false) {}

  int ArmDirY = 0;

  void TowTruckArmUp();    // -1
  void TowTruckArmDown();  // +1
  void TowTruckArmStop();

 protected:
  int& Direction() override { return ArmDirY; }
};
