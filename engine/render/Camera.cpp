/*
 * Maps between world units and screen pixels for a view centred on the transform, and picks the
 * camera in use. Both point conversions rest on pixelsPerUnit and the screen's current size, so
 * nothing is cached when the window changes.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"

namespace ty {

TY_REGISTER(Camera) {
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("backgroundColor", &Camera::backgroundColor);
}

namespace {
const CheckedFloat<Camera> kChecked[] = {
    {"orthographicSize",
     [](Camera& c) -> float& { return c.orthographicSize; },
     {0, 1e4f, true},
     5},
};
}  // namespace

void Camera::Awake() {
  good_.Keep(*this, kChecked);
}
void Camera::LateUpdate() {
  good_.Keep(*this, kChecked);
}

Camera* Camera::main() {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  GameObject::ForEachLoaded([&](GameObject& g) {
    // Once a tagged camera is found the remaining objects are passed over at once.
    if (tagged || !g.activeInHierarchy() || g.IsPendingDestroy()) return;
    for (Camera* c : g.GetComponents<Camera>()) {
      if (!c->enabled()) continue;
      if (!first) first = c;
      if (g.CompareTag("MainCamera")) {
        tagged = c;
        return;
      }
    }
  });
  return tagged ? tagged : first;
}

int Camera::pixelWidth() const {
  return Engine::Get().screen().width();
}
int Camera::pixelHeight() const {
  return Engine::Get().screen().height();
}

float Camera::aspect() const {
  // A screen of no height counts as one pixel, to keep the division finite.
  return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

float Camera::pixelsPerUnit() const {
  // Size 5 on a screen 600 high gives 60. The floor covers a size set to 0 during a frame, before
  // LateUpdate has looked at it.
  return static_cast<float>(pixelHeight()) / (2 * std::max(orthographicSize, 1e-4f));
}

Rect Camera::worldRect() const {
  float h = 2 * orthographicSize, w = h * aspect();
  Vec3 c = transform().position();
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
  float ppu = pixelsPerUnit();
  Vec3 c = transform().position();
  // The camera's position lands mid-screen: at 60 pixels per unit on 800 by 600, a point (1, 2)
  // from the camera maps to (460, 420).
  return {(world.x - c.x) * ppu + static_cast<float>(pixelWidth()) * 0.5f,
          (world.y - c.y) * ppu + static_cast<float>(pixelHeight()) * 0.5f};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 p) const {
  float ppu = pixelsPerUnit();
  Vec3 c = transform().position();
  return {(p.x - static_cast<float>(pixelWidth()) * 0.5f) / ppu + c.x,
          (p.y - static_cast<float>(pixelHeight()) * 0.5f) / ppu + c.y, 0};
}

}  // namespace ty
