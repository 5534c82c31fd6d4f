#pragma once
// CONTRACT STUB: the rendering owner replaces this file, keeping these members.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace ty {

// Orthographic camera. orthographicSize is half the visible height in world
// units. Screen points are pixels, origin bottom left, y up.
class Camera : public Component {
  TY_COMPONENT(Camera, Component)
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.5f, 0.75f, 0.95f, 1};
  static Camera* main();
  Vec2 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec2 screen) const;
};

}  // namespace ty
