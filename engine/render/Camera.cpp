#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"

namespace ty {

TY_REGISTER(Camera) {
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main() { return GameObject::FindObjectOfType<Camera>(); }

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
  Screen& s = Engine::Get().screen();
  float ppu = s.height() / (2 * orthographicSize);
  Vec3 c = transform().position();
  return {(world.x - c.x) * ppu + s.width() * 0.5f, (world.y - c.y) * ppu + s.height() * 0.5f};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 p) const {
  Screen& s = Engine::Get().screen();
  float ppu = s.height() / (2 * orthographicSize);
  Vec3 c = transform().position();
  return {(p.x - s.width() * 0.5f) / ppu + c.x, (p.y - s.height() * 0.5f) / ppu + c.y, 0};
}

}  // namespace ty
