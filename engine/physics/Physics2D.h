#pragma once
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace ty {

class Collider2D;
class Rigidbody2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;  // of the cast length
  explicit operator bool() const { return collider != nullptr; }
};

// World queries over the running engine's physics world. Layer masks select
// objects by their layer (bit 1 << layer). Disabled colliders and bodies are
// never found.
namespace Physics2D {
constexpr int kAllLayers = ~0;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Whether queries report trigger colliders.
inline bool queriesHitTriggers = true;

// What a query may find: colliders on the masked layers, triggers only when
// hitTriggers is set.
struct QueryFilter {
  int layerMask = kAllLayers;
  bool hitTriggers = true;
};

RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                     int layerMask = kAllLayers);
// Every hit along the ray, nearest first.
std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                     int layerMask = kAllLayers);
// The nearest hit on the segment from start to end.
RaycastHit2D Linecast(Vec2 start, Vec2 end, const QueryFilter& filter);
Collider2D* OverlapPoint(Vec2 point, int layerMask = kAllLayers);
Collider2D* OverlapPoint(Vec2 point, const QueryFilter& filter);
std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask = kAllLayers);
Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask = kAllLayers);
std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, int layerMask = kAllLayers);
// A box of the given size turned by angle degrees about its centre.
Collider2D* OverlapBox(Vec2 center, Vec2 size, float angle, int layerMask = kAllLayers);
std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                       int layerMask = kAllLayers);
Vec2 gravity();
void SetGravity(Vec2 g);
}  // namespace Physics2D

}  // namespace ty
