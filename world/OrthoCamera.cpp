/*
 * Finds a usable camera for a caller that has none, converts two screen points to world positions
 * through it, and separately reads the world box of an object's sprite.
 */
#include "world/OrthoCamera.h"

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"

namespace scenery {

void FindOrthographicCamera(ty::Ref<ty::Camera>& camera, ty::Vec3& leftMost,
                            ty::Vec3& rightMost) {
  if (!camera) {
    // Every engine camera projects orthographically.
    for (ty::Camera* c : ty::GameObject::FindObjectsOfType<ty::Camera>()) {
      if (c->enabled() && !c->gameObject()->IsPendingDestroy()) {
        camera = ty::Ref<ty::Camera>(c);
        break;
      }
    }
  }
  // Without a camera both edge points keep their old values; with one they are measured again on
  // each call.
  if (!camera) return;
  leftMost = camera->ScreenToWorldPoint({0, 0});
  rightMost =
      camera->ScreenToWorldPoint({static_cast<float>(ty::Engine::Get().screen().width()), 0});
}

bool DrawnBounds(const ty::GameObject* object, ty::Rect& out) {
  out = {};
  auto* sprite = object ? object->GetComponent<ty::SpriteRenderer>() : nullptr;
  if (!sprite) return false;
  out = sprite->bounds();
  return true;
}

}  // namespace scenery
