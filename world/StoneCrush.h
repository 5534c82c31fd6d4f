#pragma once
// The crusher's front tyre: while it touches a stone (tagged "CrushStones")
// and has moved since its last crush, each physics step shrinks the stone by
// 0.1 on both axes, and a stone already down to 0.4 or less is removed. A
// tyre standing still on a stone crushes it only once. The level counts the
// stones left under "Sones".
#include "engine/core/Object.h"

class World1Level5StoneCrush : public ty::Component {
  TY_COMPONENT(World1Level5StoneCrush, ty::Component)
 public:
  static constexpr float kMoved = 0.00001f;  // world units: less is standing still
  static constexpr float kSmallest = 0.4f;   // a stone this small breaks at the next crush
  static constexpr float kShrink = 0.1f;
  static constexpr float kShrinkSeconds = 0.1f;

  int flag1 = 0;  // obj1 holds a reference position
  int flag2 = 0;  // a crush has happened since the tyre last moved
  int flagb = 0;  // kept for the scene files; nothing reads it
  ty::Vec3 obj1;  // the reference position

  void OnCollisionStay2D(const ty::Collision2D& contact) override;
  // One contact step with another object (the physics calls it through
  // OnCollisionStay2D).
  void Touch(ty::GameObject* other);
};
