/*
 * Answers ray, segment, point, circle and box queries against the current engine's Box2D world.
 * The public functions at the end are thin: they turn their arguments into a segment or a shape
 * and hand it to a helper, which runs a Box2D ray cast or AABB query with a local callback struct.
 * Each callback puts its fixtures through the same filter, then reports colliders rather than
 * fixtures. Bad input or a missing engine gives an empty result, not an error.
 */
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

// Null while no engine is current; the helpers check for that before they touch the world.
b2World* World() {
  Engine* e = Engine::Current();
  return e ? &e->physics().world() : nullptr;
}

// Reads queriesHitTriggers at the time of the call, so a change to it applies from the next query.
// The overloads that take a QueryFilter don't come through here and use their own hitTriggers.
QueryFilter Filter(int layerMask) {
  return {layerMask, queriesHitTriggers};
}

// The collider behind a fixture if the query may report it, otherwise null. The cheap sensor test
// comes first, before the collider is looked at.
Collider2D* Accept(b2Fixture* f, const QueryFilter& filter) {
  if (f->IsSensor() && !filter.hitTriggers) return nullptr;
  auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
  if (!c || !c->IsLive()) return nullptr;
  int layer = c->gameObject()->layer;
  // The range check must come before the shift, as shifting by a negative count or by 32 or more
  // is undefined. A mask of 8 accepts only layer 3, since 1 << 3 is 8.
  if (layer < 0 || layer > 31 || !(static_cast<unsigned>(filter.layerMask) & (1u << layer)))
    return nullptr;
  return c;
}

RaycastHit2D MakeHit(Collider2D* c, const b2Vec2& point, const b2Vec2& normal, float fraction,
                     float length) {
  RaycastHit2D h;
  h.collider = c;
  h.rigidbody = c->attachedRigidbody();
  h.point = ToVec(point);
  h.normal = ToVec(normal);
  h.fraction = fraction;
  // Box2D gives the hit as a fraction of the segment, so 0.25 along a cast 8 long is a distance of
  // 2.
  h.distance = fraction * length;
  return h;
}

// The segment from p1 to p2, or false when there is no world or the segment
// is empty or not a number.
bool Segment(Vec2 from, Vec2 to, b2World*& world, b2Vec2& p1, b2Vec2& p2) {
  world = World();
  float sq = (to - from).SqrLength();
  // Written as !(sq > 0) so that NaN fails too. The square can overflow before the points do: a
  // span of 1e20 squares to infinity and is refused.
  if (!world || !(sq > 0) || !std::isfinite(sq)) return false;
  p1 = ToB2(from);
  p2 = ToB2(to);
  return true;
}

// The nearest hit: Box2D reports only nearer fixtures once one is clipped to.
// Kept raw until the cast is over, as most reports are overtaken.
RaycastHit2D Nearest(Vec2 from, Vec2 to, const QueryFilter& filter, float length) {
  struct Callback : b2RayCastCallback {
    QueryFilter filter;
    Collider2D* collider = nullptr;
    b2Vec2 point, normal;
    float fraction = 0;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float t) override {
      Collider2D* c = Accept(f, filter);
      if (!c) return -1;  // look through it
      collider = c;
      point = p;
      normal = n;
      fraction = t;
      // Returning the fraction clips the ray to this hit, so a later report is nearer and may
      // simply overwrite the fields.
      return t;
    }
  } cb;
  b2World* world;
  b2Vec2 p1, p2;
  if (!Segment(from, to, world, p1, p2)) return {};
  cb.filter = filter;
  world->RayCast(&cb, p1, p2);
  return cb.collider ? MakeHit(cb.collider, cb.point, cb.normal, cb.fraction, length)
                     : RaycastHit2D{};
}

// Every collider's nearest hit, nearest first.
std::vector<RaycastHit2D> Every(Vec2 from, Vec2 to, const QueryFilter& filter, float length) {
  struct Callback : b2RayCastCallback {
    QueryFilter filter;
    float length;
    std::vector<RaycastHit2D> hits;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float t) override {
      Collider2D* c = Accept(f, filter);
      if (!c) return -1;
      // One hit per collider: a chain's two windings report the same line.
      for (auto& h : hits)
        if (h.collider == c) {
          if (t < h.fraction) h = MakeHit(c, p, n, t, length);
          // Returning 1 leaves the ray at full length, so fixtures beyond this one are still
          // reported.
          return 1;
        }
      hits.push_back(MakeHit(c, p, n, t, length));
      return 1;
    }
  } cb;
  b2World* world;
  b2Vec2 p1, p2;
  if (!Segment(from, to, world, p1, p2)) return {};
  cb.filter = filter;
  cb.length = length;
  world->RayCast(&cb, p1, p2);
  // Box2D reports fixtures in the order of its tree, not by distance. Hits with equal fractions
  // end up in no set order.
  std::sort(cb.hits.begin(), cb.hits.end(),
            [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
  return std::move(cb.hits);
}

// The ray's segment, or false when it casts nothing.
bool RaySegment(Vec2 origin, Vec2 direction, float distance, Vec2& end, float& length) {
  Vec2 dir = direction.Normalized();
  if (dir.SqrLength() == 0 || !(distance > 0)) return false;
  // The default infinite distance becomes 1e5 here, and fractions are of that capped length: a hit
  // 50 units away has fraction 0.0005 but distance 50.
  length = std::min(distance, kLongestCast);
  end = origin + dir * length;
  return true;
}

// Colliders whose shapes overlap the given shape, each once, in the order found.
std::vector<Collider2D*> Overlap(const b2Shape& shape, const b2Transform& xf, int layerMask,
                                 bool firstOnly) {
  std::vector<Collider2D*> found;
  b2World* world = World();
  if (!world) return found;
  b2AABB box;
  // The bounding box only picks candidates; b2TestOverlap decides on the real shapes.
  shape.ComputeAABB(&box, xf, 0);
  struct Callback : b2QueryCallback {
    const b2Shape* shape;
    b2Transform xf;
    QueryFilter filter;
    bool firstOnly;
    std::vector<Collider2D*>* found;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = Accept(f, filter);
      // A collider may own several fixtures; one already found skips the costlier shape test.
      // Returning true goes on with the query.
      if (!c || std::find(found->begin(), found->end(), c) != found->end()) return true;
      const b2Shape* other = f->GetShape();
      const b2Transform& bxf = f->GetBody()->GetTransform();
      // A chain has one child per edge, so each has to be tested; circles and polygons have just
      // one.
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
  cb.filter = Filter(layerMask);
  cb.firstOnly = firstOnly;
  cb.found = &found;
  world->QueryAABB(&cb, box);
  return found;
}

// Colliders containing the point, each once; with `all` null, only the first
// one found, without gathering.
Collider2D* PointQuery(Vec2 point, const QueryFilter& filter, std::vector<Collider2D*>* all) {
  b2World* world = World();
  if (!world || !Finite(point)) return nullptr;
  b2Vec2 p = ToB2(point);
  b2AABB box;
  // The small margin only gathers candidates around the point. TestPoint then decides on the exact
  // point, and edges and chains never pass it, having no inside.
  box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
  struct Callback : b2QueryCallback {
    b2Vec2 p;
    QueryFilter filter;
    Collider2D* first = nullptr;
    std::vector<Collider2D*>* all;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = Accept(f, filter);
      if (!c || !f->TestPoint(p)) return true;
      if (!all) {
        first = c;
        return false;
      }
      if (std::find(all->begin(), all->end(), c) == all->end()) all->push_back(c);
      return true;
    }
  } cb;
  cb.p = p;
  cb.filter = filter;
  cb.all = all;
  world->QueryAABB(&cb, box);
  return all ? (all->empty() ? nullptr : all->front()) : cb.first;
}

std::vector<Collider2D*> CircleQuery(Vec2 center, float radius, int layerMask, bool firstOnly) {
  // A zero, negative or NaN radius finds nothing; a huge finite one is capped below.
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
  // SetAsBox takes half extents: a size of 4 by 2 gives 2 and 1. A negative size counts as its
  // absolute value, and a side under 0.002 makes the query return nothing, which keeps degenerate
  // polygons from Box2D.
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
  Vec2 end;
  float length;
  if (!RaySegment(origin, direction, distance, end, length)) return {};
  return Nearest(origin, end, Filter(layerMask), length);
}

std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  Vec2 end;
  float length;
  if (!RaySegment(origin, direction, distance, end, length)) return {};
  return Every(origin, end, Filter(layerMask), length);
}

RaycastHit2D Linecast(Vec2 start, Vec2 end, const QueryFilter& filter) {
  // Unlike a ray, the segment isn't capped at kLongestCast; only an empty or non-finite one is
  // refused. The length is passed so that the hit's distance comes out in world units.
  return Nearest(start, end, filter, Vec2::Distance(start, end));
}

Collider2D* OverlapPoint(Vec2 point, int layerMask) {
  return PointQuery(point, Filter(layerMask), nullptr);
}

Collider2D* OverlapPoint(Vec2 point, const QueryFilter& filter) {
  return PointQuery(point, filter, nullptr);
}

std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask) {
  std::vector<Collider2D*> found;
  // The returned first collider isn't needed here; passing the list is what makes the query gather
  // all instead of stopping at one.
  PointQuery(point, Filter(layerMask), &found);
  return found;
}

Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask) {
  // Stops at the first overlap Box2D reports, which needn't be the one nearest the centre.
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
  // Without an engine this gives the same value a new PhysicsWorld starts with.
  return e ? e->physics().gravity() : Vec2{0, -9.81f};
}

void SetGravity(Vec2 g) {
  // Without an engine the value is dropped, not kept for a later one. The world ignores non-finite
  // gravity and wakes its bodies on a change, so that sleeping ones feel it.
  if (Engine* e = Engine::Current()) e->physics().SetGravity(g);
}

}  // namespace ty::Physics2D
