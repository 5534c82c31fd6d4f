#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace ty::Physics2D {

namespace {

// Rays and boxes far larger than any level stay well inside float range.
constexpr float kLongestCast = 1e5f;

b2World* World() {
  Engine* e = Engine::Current();
  return e ? &e->physics().world() : nullptr;
}

Collider2D* Accept(b2Fixture* f, int layerMask) {
  auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
  if (!c || !c->gameObject()) return nullptr;
  if (f->IsSensor() && !queriesHitTriggers) return nullptr;
  int layer = c->gameObject()->layer;
  if (layer < 0 || layer > 31 || !(static_cast<unsigned>(layerMask) & (1u << layer)))
    return nullptr;
  return c;
}


std::vector<RaycastHit2D> Cast(Vec2 origin, Vec2 direction, float distance, int layerMask,
                               bool all) {
  std::vector<RaycastHit2D> hits;
  b2World* world = World();
  Vec2 dir = direction.Normalized();
  if (!world || !Finite(origin) || dir.SqrLength() == 0 || !(distance > 0)) return hits;
  float length = std::min(distance, kLongestCast);
  b2Vec2 p1(origin.x, origin.y);
  b2Vec2 p2(origin.x + dir.x * length, origin.y + dir.y * length);
  struct Callback : b2RayCastCallback {
    std::vector<RaycastHit2D>* hits;
    int mask;
    bool all;
    float length;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
      Collider2D* c = Accept(f, mask);
      if (!c) return -1;  // look through it
      // One hit per collider: a chain's two windings report the same line.
      for (auto& h : *hits)
        if (h.collider == c) {
          if (fraction < h.fraction) h = Make(c, point, normal, fraction);
          return all ? 1.0f : h.fraction;
        }
      if (!all) hits->clear();
      hits->push_back(Make(c, point, normal, fraction));
      return all ? 1.0f : fraction;
    }
    RaycastHit2D Make(Collider2D* c, const b2Vec2& point, const b2Vec2& normal, float fraction) {
      RaycastHit2D h;
      h.collider = c;
      h.rigidbody = c->attachedRigidbody();
      h.point = {point.x, point.y};
      h.normal = {normal.x, normal.y};
      h.fraction = fraction;
      h.distance = fraction * length;
      return h;
    }
  } cb;
  cb.hits = &hits;
  cb.mask = layerMask;
  cb.all = all;
  cb.length = length;
  world->RayCast(&cb, p1, p2);
  std::sort(hits.begin(), hits.end(),
            [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
  return hits;
}

// Colliders whose shapes overlap the given shape, each once, in the order found.
std::vector<Collider2D*> Overlap(const b2Shape& shape, const b2Transform& xf, int layerMask,
                                 bool firstOnly) {
  std::vector<Collider2D*> found;
  b2World* world = World();
  if (!world) return found;
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  struct Callback : b2QueryCallback {
    const b2Shape* shape;
    b2Transform xf;
    int mask;
    bool firstOnly;
    std::vector<Collider2D*>* found;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = Accept(f, mask);
      if (!c || std::find(found->begin(), found->end(), c) != found->end()) return true;
      const b2Shape* other = f->GetShape();
      const b2Transform& bxf = f->GetBody()->GetTransform();
      for (int32 i = 0; i < other->GetChildCount(); ++i)
        if (b2TestOverlap(shape, 0, other, i, xf, bxf)) {
          found->push_back(c);
          return !firstOnly;
        }
      return true;
    }
  } cb;
  cb.shape = &shape;
  cb.xf = xf;
  cb.mask = layerMask;
  cb.firstOnly = firstOnly;
  cb.found = &found;
  world->QueryAABB(&cb, box);
  return found;
}

std::vector<Collider2D*> PointQuery(Vec2 point, int layerMask, bool firstOnly) {
  std::vector<Collider2D*> found;
  b2World* world = World();
  if (!world || !Finite(point)) return found;
  b2Vec2 p(point.x, point.y);
  b2AABB box;
  box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
  struct Callback : b2QueryCallback {
    b2Vec2 p;
    int mask;
    bool firstOnly;
    std::vector<Collider2D*>* found;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = Accept(f, mask);
      if (!c || !f->TestPoint(p) || std::find(found->begin(), found->end(), c) != found->end())
        return true;
      found->push_back(c);
      return !firstOnly;
    }
  } cb;
  cb.p = p;
  cb.mask = layerMask;
  cb.firstOnly = firstOnly;
  cb.found = &found;
  world->QueryAABB(&cb, box);
  return found;
}

std::vector<Collider2D*> CircleQuery(Vec2 center, float radius, int layerMask, bool firstOnly) {
  if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) return {};
  b2CircleShape circle;
  circle.m_radius = std::min(radius, kLongestCast);
  b2Transform xf;
  xf.Set(b2Vec2(center.x, center.y), 0);
  return Overlap(circle, xf, layerMask, firstOnly);
}

std::vector<Collider2D*> BoxQuery(Vec2 center, Vec2 size, float angle, int layerMask,
                                  bool firstOnly) {
  if (!Finite(center) || !Finite(size) || !std::isfinite(angle)) return {};
  float hx = std::min(std::fabs(size.x) * 0.5f, kLongestCast);
  float hy = std::min(std::fabs(size.y) * 0.5f, kLongestCast);
  if (hx < 1e-3f || hy < 1e-3f) return {};
  b2PolygonShape box;
  box.SetAsBox(hx, hy);
  b2Transform xf;
  xf.Set(b2Vec2(center.x, center.y), angle * kDeg2Rad);
  return Overlap(box, xf, layerMask, firstOnly);
}

}  // namespace

RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  auto hits = Cast(origin, direction, distance, layerMask, false);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  return Cast(origin, direction, distance, layerMask, true);
}

Collider2D* OverlapPoint(Vec2 point, int layerMask) {
  auto found = PointQuery(point, layerMask, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask) {
  return PointQuery(point, layerMask, false);
}

Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask) {
  auto found = CircleQuery(center, radius, layerMask, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, int layerMask) {
  return CircleQuery(center, radius, layerMask, false);
}

Collider2D* OverlapBox(Vec2 center, Vec2 size, float angle, int layerMask) {
  auto found = BoxQuery(center, size, angle, layerMask, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angle, int layerMask) {
  return BoxQuery(center, size, angle, layerMask, false);
}

Vec2 gravity() {
  Engine* e = Engine::Current();
  return e ? e->physics().gravity() : Vec2{0, -9.81f};
}

void SetGravity(Vec2 g) {
  if (Engine* e = Engine::Current()) e->physics().SetGravity(g);
}

}  // namespace ty::Physics2D
