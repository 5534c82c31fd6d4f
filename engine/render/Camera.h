#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ValueGuard.h"

namespace ty {

// Orthographic camera looking down -z at its transform's position (camera
// rotation is not applied). orthographicSize is half the visible height in
// world units. Screen points are pixels, origin bottom left, y up, over
// Engine::Get().screen(). An orthographicSize that is not above 0 (or past
// 1e4) is refused when the camera wakes and after each frame's updates,
// before anything is drawn.
class Camera : public Component {
  TY_COMPONENT(Camera, Component)
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.5f, 0.75f, 0.95f, 1};

  // The enabled camera on the object tagged "MainCamera", else the first
  // enabled camera; null when there is none.
  static Camera* main();
  Vec2 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec2 screen) const;

  // Screen pixels per world unit.
  float pixelsPerUnit() const;
  // The visible world rectangle.
  Rect worldRect() const;
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  void Awake() override;
  void LateUpdate() override;

 private:
  LastGood<Camera> good_;
};

}  // namespace ty
