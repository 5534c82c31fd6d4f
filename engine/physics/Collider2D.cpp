/*
 * Keeps Box2D fixtures in step with the collider components. ReconcileAll skips colliders whose
 * noted state still matches; the others go through ReconcileNow, which checks settings, finds the
 * body to hang on, then rebuilds through Detach and Attach, copies new numbers into the present
 * shapes through Reshape, or only updates the material. The subclasses supply the geometry through
 * BuildShapes, in the frame of the body. A collider with no rigid body at or above its object gets
 * a static body of its own. Fixtures are not made or destroyed while the Box2D world is locked.
 */
#include "engine/physics/Collider2D.h"
#include "engine/physics/Box2DConvert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/ConvexSplit.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace ty {

namespace {

// Box2D merges corners closer than this and asserts on what is left; we keep
// well clear of its limits.
constexpr float kWeld = 1.5f * b2_linearSlop;
// Catches nearly flat pieces whose corners are well apart: a triangle with a base of 0.1 and a
// height of 0.0001 has an area of 5e-6 and is refused.
constexpr float kMinArea = 1e-5f;

// In no category and meeting none: never in a contact.
b2Filter MakeInert() {
  b2Filter f;
  f.categoryBits = 0;
  f.maskBits = 0;
  return f;
}
const b2Filter kInert = MakeInert();

// The same bytes (not only the same values).
bool SamePoints(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  // By bytes, an unchanged NaN counts as the same, while 0 and -0 count as different, which costs
  // no more than a second look. Empty lists skip memcmp, as their data pointer may be null.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec2)) == 0);
}

// Compared per axis. A NaN on either side fails the test and so counts as a move.
bool ClosePose(Vec2 a, Vec2 b, float tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Drops points that follow the previous one too closely (and, for loops, a
// last point on top of the first).
std::vector<b2Vec2> Weld(const std::vector<Vec2>& pts, bool closed) {
  std::vector<b2Vec2> out;
  for (Vec2 p : pts) {
    b2Vec2 v = ToB2(p);
    // Measured from the last point kept, not the last one read, so small steps add up: with steps
    // of 0.7 kWeld the first is dropped and the second, 1.4 kWeld away, is kept.
    if (out.empty() || b2Distance(v, out.back()) > kWeld) out.push_back(v);
  }
  while (closed && out.size() > 1 && b2Distance(out.front(), out.back()) <= kWeld) out.pop_back();
  return out;
}

// Adds to the list only on success, so a caller with several pieces can ignore one that fails and
// keep the rest.
bool MakePolygon(const std::vector<Vec2>& pts, float radius, Collider2D::ShapeList& out,
                 std::string& error) {
  std::vector<b2Vec2> v;
  for (Vec2 p : pts) {
    if (!Finite(p)) {
      error = "has a point that is not a number";
      return false;
    }
    b2Vec2 q = ToB2(p);
    // Compared with every corner kept so far, not just the last, because Box2D also merges near
    // corners wherever they stand in the order.
    bool unique = std::none_of(v.begin(), v.end(),
                               [&](const b2Vec2& o) { return b2Distance(o, q) <= kWeld; });
    if (unique) v.push_back(q);
  }
  if (v.size() < 3 || v.size() > b2_maxPolygonVertices) {
    error = "is too small to collide";
    return false;
  }
  std::vector<Vec2> welded;
  for (auto& q : v) welded.push_back(ToVec(q));
  // The sign is dropped because a mirroring scale turns the winding round. Set works out the hull
  // itself, so either order will do.
  if (std::fabs(SignedArea2(welded)) * 0.5f <= kMinArea) {
    error = "is too small to collide";
    return false;
  }
  auto shape = std::make_unique<b2PolygonShape>();
  shape->Set(v.data(), static_cast<int32>(v.size()));
  // The rounding goes on top of the thin skin that Box2D gives its polygons, so the shape grows
  // outwards by the radius.
  shape->m_radius = b2_polygonRadius + std::max(0.0f, radius);
  out.push_back({std::move(shape)});
  return true;
}

// Box2D chains collide on their right only; one chain each way round makes
// a two-sided line that still slides smoothly over the joins. A one-sided
// line's first chain (colliding on the right of its points' run) is inert.
void AddChains(const std::vector<b2Vec2>& v, bool loop, bool oneSided, Collider2D::ShapeList& out) {
  std::vector<b2Vec2> rev(v.rbegin(), v.rend());
  const std::vector<b2Vec2>* windings[] = {&v, &rev};
  for (const std::vector<b2Vec2>* pts : windings) {
    auto chain = std::make_unique<b2ChainShape>();
    const auto& p = *pts;
    const int32 n = static_cast<int32>(p.size());
    if (loop) {
      chain->CreateLoop(p.data(), n);
    } else {
      // The neighbours Box2D wants beyond the ends are made by carrying the end segments straight
      // on: for points (0,0) and (1,0) they are (-1,0) and (2,0). This needs at least two points.
      b2Vec2 prev = p[0] + (p[0] - p[1]);
      b2Vec2 next = p[p.size() - 1] + (p[p.size() - 1] - p[p.size() - 2]);
      chain->CreateChain(p.data(), n, prev, next);
    }
    out.push_back({std::move(chain), oneSided && pts == &v});
  }
}

}  // namespace

Vec2 Collider2D::ShapeFrame::Apply(Vec2 local) const {
  // The offset is scaled with the shape, then both are turned and moved: local (1,0) with offset
  // (1,0) and scale (2,2) gives (4,0) before the rotation.
  Vec2 q{(local.x + offset.x) * scale.x, (local.y + offset.y) * scale.y};
  return translation + Vec2::Rotate(q, rotation);
}

float Collider2D::ShapeFrame::RadiusScale() const {
  // A radius has no direction, so the larger axis decides: scale (2,-3) gives 3.
  return std::max(std::fabs(scale.x), std::fabs(scale.y));
}

Collider2D::~Collider2D() {
  // Detach comes first because it still needs the world; then the world forgets this collider.
  Detach();
  if (world_) world_->Remove(this);
}

void Collider2D::Awake() {
  Engine* e = Engine::Current();
  if (!e || world_) return;
  world_ = &e->physics();
  world_->Add(this);
}

void Collider2D::OnEnable() {
  Reconcile();
}
void Collider2D::OnDisable() {
  Detach();
}
void Collider2D::OnDestroy() {
  Detach();
}

// Only forgets the pointers, since the bodies and fixtures belong to the world. With world_ null,
// Detach and ReconcileNow return at once.
void Collider2D::WorldGone() {
  fixtures_.clear();
  ownBody_ = nullptr;
  rb_ = nullptr;
  builtTarget_ = nullptr;
  attached_ = false;
  inLine_ = false;
  world_ = nullptr;
}

void Collider2D::FixtureGone(b2Fixture* f) {
  // Does nothing for a fixture no longer listed, as when Detach has already emptied the list.
  std::erase(fixtures_, f);
}

// A null answer has two meanings: with wait set, a rigid body was found but has no Box2D body yet;
// without it there is none, and the collider needs a static body of its own.
Rigidbody2D* Collider2D::FindTarget(bool& wait) const {
  // The nearest body up the parents changes only with the object tree, or
  // when that body is being destroyed.
  if (nearestVersion_ != gStructureVersion || (nearest_ && nearest_->dying_)) {
    nearest_ = nullptr;
    for (GameObject* g = gameObject(); g && !nearest_; g = g->parent())
      for (auto& comp : g->components()) {
        auto* rb = GameObject::As<Rigidbody2D>(comp.get());
        if (!rb || g->IsRemoved(rb) || rb->dying_) continue;
        nearest_ = rb;
        break;
      }
    // Finding nothing is remembered too, so a collider without a body does not climb its parents
    // at every step.
    nearestVersion_ = gStructureVersion;
  }
  // A body that has not woken yet (listed after us, or just added) will
  // pick us up when it does.
  wait = nearest_ && !nearest_->body_;
  return nearest_ && nearest_->body_ ? nearest_ : nullptr;
}

void Collider2D::GatherListeners() const {
  // Gathered by inverted masks: a bit ends up clear only when every live component on both objects
  // has it set in notListening.
  listeners_ = 0;
  auto gather = [this](const GameObject* g) {
    for (auto& c : g->components())
      if (c->IsLive()) listeners_ |= ~c->Type().notListening;
  };
  gather(gameObject());
  if (Rigidbody2D* rb = attachedRigidbody(); rb && rb->gameObject() != gameObject())
    gather(rb->gameObject());
  listenersVersion_ = gStructureVersion;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (rb_) return rb_;
  if (!gameObject()) return nullptr;
  bool wait = false;
  // Not attached, so the answer comes from the tree. While the body found has no Box2D body yet,
  // the loop below still returns a component, so callers can reach it early.
  Rigidbody2D* rb = FindTarget(wait);
  if (rb || !wait) return rb;
  for (GameObject* g = gameObject(); g; g = g->parent())
    if (auto* r = g->GetComponent<Rigidbody2D>()) return r;
  return nullptr;
}

Collider2D::Pose Collider2D::CurrentPose(Rigidbody2D* target) const {
  const Transform& ct = transform();
  Vec3 s = ct.lossyScale();
  Pose pose;
  pose.scale = {s.x, s.y};
  // On the body's own object, or with a static body placed at the transform, the collider sits at
  // the body's origin and only the scale matters.
  if (!target || target->gameObject() == gameObject()) return pose;
  const Transform& bt = target->transform();
  float bodyRot = bt.rotation();
  // The world distance is turned back by the body's angle to get it in the body's frame. With the
  // body at 90 degrees and the collider at 120, the pose's rotation is 30.
  pose.position = Vec2::Rotate(ct.position().xy() - bt.position().xy(), -bodyRot);
  pose.rotation = ct.rotation() - bodyRot;
  return pose;
}

void Collider2D::ReportError(const std::string& error) {
  // The same error is logged once, however often the build is tried. Attach clears it after a good
  // build, so a later failure is logged again.
  if (error == lastError_) return;
  lastError_ = error;
  Log::Error(Type().name + " on " + ObjectPath(gameObject()) + " " + error + "; it has no shape");
}

// A row reads one float, so the offset takes two rows and each axis is kept or put back by itself.
const CheckedFloat<Collider2D> kMaterial[] = {
    {"friction", [](Collider2D& c) -> float& { return c.friction; }, limits::kFriction, 0.4f},
    {"bounciness", [](Collider2D& c) -> float& { return c.bounciness; }, limits::kBounciness, 0},
    {"density", [](Collider2D& c) -> float& { return c.density; }, limits::kDensity, 1},
    {"offset.x", [](Collider2D& c) -> float& { return c.offset.x; }, limits::kPosition, 0},
    {"offset.y", [](Collider2D& c) -> float& { return c.offset.y; }, limits::kPosition, 0},
};

void Collider2D::KeepSettings() {
  good_.Keep(*this, kMaterial);
}

void Collider2D::KeepPoints(std::vector<Vec2>& points, std::vector<Vec2>& good) {
  // Checked every step: the same bytes are the same points.
  static_assert(sizeof(Vec2) == 2 * sizeof(float));
  if (points.size() == good.size() &&
      (points.empty() ||
       std::memcmp(points.data(), good.data(), points.size() * sizeof(Vec2)) == 0))
    return;
  // Reached when the bytes differ; 0 and -0 still compare equal here and need no check.
  if (points == good) return;
  for (size_t i = 0; i < points.size(); ++i)
    if (!AcceptValue(*this, ("points[" + std::to_string(i) + "]").c_str(), points[i],
                     i < good.size() ? good[i] : Vec2{}, limits::kPosition)) {
      // One bad point puts the whole list back, as the old and new points need not match by index.
      // With 4 good points and a fifth that is NaN, the list returns to its 4.
      points = good;
      return;
    }
  good = points;
}

bool Collider2D::Fits(const Pose& pose, const Rigidbody2D* target) {
  // An estimate of how far the shape lies from the origin. A box of size 2 with offset 1, scale 3
  // and position 10 gives (1 + 1) * 3 + 10 = 16.
  float reach = (LocalReach() + std::max(std::fabs(offset.x), std::fabs(offset.y))) *
                std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.y));
  reach += std::max(std::fabs(pose.position.x), std::fabs(pose.position.y));
  if (!target) {
    // On our own static body, placed at the transform.
    Vec2 p = transform().position().xy();
    reach += std::max(std::fabs(p.x), std::fabs(p.y));
  }
  if (std::isfinite(reach) && reach <= limits::kUnits) return true;
  const std::string error = "scale or position would place the shape " +
                            (std::isfinite(reach) ? std::to_string(static_cast<long long>(reach))
                                                  : std::string("endlessly")) +
                            " units out, past " + std::to_string(static_cast<int>(limits::kUnits));
  // The text holds the distance in whole units, so moves within one unit do not log it again.
  if (error != lastError_) {
    lastError_ = error;
    Log::Error(Type().name + " on " + ObjectPath(gameObject()) + ": " + error +
               "; keeping its last shape");
  }
  return false;
}

// Inline for ReconcileAll: it runs for every collider at every step.
[[gnu::always_inline]] inline bool Collider2D::StillInLine() const {
  // A false answer only costs a full look in ReconcileNow, so any doubt ends in false.
  if (!inLine_ || inLineStructure_ != gStructureVersion) return false;
  // FindTarget keeps its answer while the tree stands, unless the body goes.
  if (inLineBodies_ != Rigidbody2D::bodyEdits_ && builtTarget_ &&
      (builtTarget_->body_ != inLineBody_ || builtTarget_->dying_))
    return false;
  // Settings with the bits they had then compare as they did then: the
  // shape's bytes as noted are the values it was built from.
  if (!inLineSettings_.Same(isTrigger, excludeLayers) || inLineObject_->layer != inLineLayer_ ||
      !SameBytes(inLineShape_, reinterpret_cast<const char*>(this) + shapeAt_, shapeLength_))
    return false;
  if (const std::vector<Vec2>* points = Points(); points && !SamePoints(*points, inLinePoints_))
    return false;
  // The tree stands: this object and its body's are those noted.
  return !inLineObject_->transform().EditedSince(inLineEdits_, inLineFrame_);
}

void Collider2D::ReconcileAll(const std::vector<Collider2D*>& colliders) {
  // Indexed: a rebuild may run callbacks that add colliders.
  for (size_t i = 0; i < colliders.size(); ++i)
    if (!colliders[i]->StillInLine()) colliders[i]->ReconcileNow();
}

void Collider2D::Reconcile() {
  // In line means attached, awake, enabled and not being destroyed (each of
  // which the tree's version tells), so it goes first.
  if (!StillInLine()) ReconcileNow();
}

void Collider2D::ReconcileNow() {
  if (!world_) return;
  bool want = awoken && enableDelivered && !gameObject()->IsPendingDestroy();
  if (!want) {
    if (attached_) Detach();
    return;
  }
  // Box2D locks its world while it steps, callbacks included. Nothing is noted here, so the change
  // is picked up by a later call.
  if (world_->world().IsLocked()) return;
  // Every early return below thus leaves the collider to be looked at again; only NoteInLine at
  // the end sets it.
  inLine_ = false;
  // Settings as they were kept and built need no second look.
  const bool asBuilt = attached_ && !ShapeChanged() && isTrigger == builtTrigger_ &&
                       offset == builtOffset_ && kept_ == Material();
  if (!asBuilt) {
    KeepSettings();
    // Taken after KeepSettings, which may have put refused values back.
    kept_ = Material();
  }
  bool wait = false;
  Rigidbody2D* target = FindTarget(wait);
  if (wait) {
    // It must not stay on its old body or get a static one, since the body found will take it when
    // it wakes.
    if (attached_) Detach();
    return;
  }
  Pose pose = CurrentPose(target);
  // Poses worked out from world numbers carry rounding that grows with distance, which must not
  // count as a move. At (10,0) the tolerance is 1e-4 * 11 = 0.0011.
  float tol = 1e-4f * (1.0f + std::fabs(pose.position.x) + std::fabs(pose.position.y));
  float scaleTol = 1e-5f * (1.0f + std::fabs(pose.scale.x) + std::fabs(pose.scale.y));
  // The shape is compared again because KeepSettings may have put a refused value back, which
  // leaves everything as built and saves a rebuild.
  bool sameBuild =
      target == builtTarget_ && (asBuilt || (attached_ && isTrigger == builtTrigger_ &&
                                             offset == builtOffset_ && !ShapeChanged()));
  bool samePose = ClosePose(pose.position, builtPose_.position, tol) &&
                  std::fabs(pose.rotation - builtPose_.rotation) <= 1e-3f &&
                  ClosePose(pose.scale, builtPose_.scale, scaleTol);
  // Nothing is noted, so the fit is tested again at the next step while the last shape stays in
  // place.
  if ((!sameBuild || !samePose) && !Fits(pose, target)) return;
  // A change of pose alone tries Reshape first, which keeps the fixtures and their contacts; a
  // rebuild ends those contacts.
  if (!sameBuild || (!samePose && !Reshape(pose))) {
    Detach();
    // Attach leaves inLine_ false, so the next call comes through here once more and notes the
    // result if nothing has changed.
    Attach(target);
    return;
  }
  ApplyMaterial();
  if (ownBody_) {
    // Our own static body follows the transform.
    Vec2 p = transform().position().xy();
    float r = transform().rotation();
    Vec2 at = ToVec(ownBody_->GetPosition());
    // Both tolerances grow with the numbers, as float steps do: at (100,50) the position may
    // differ by 1e-5 + 2e-6 * 150 = 3.1e-4 before the body is moved.
    float angleTol = 1e-4f + 1e-6f * std::fabs(r);
    if (Finite(p) && std::isfinite(r) && limits::kPosition.Holds(p.x) &&
        limits::kPosition.Holds(p.y) &&
        (!ClosePose(p, at, 1e-5f + 2e-6f * (std::fabs(p.x) + std::fabs(p.y))) ||
         std::fabs(r * kDeg2Rad - ownBody_->GetAngle()) > angleTol * kDeg2Rad))
      ownBody_->SetTransform(ToB2(p), r * kDeg2Rad);
  }
  NoteInLine();
}

// Takes the record that StillInLine compares with. It must run last, once the settings are kept
// and the fixtures match them, or an unfinished change would pass for a settled one.
void Collider2D::NoteInLine() {
  // A run too long to note is never taken as unchanged.
  inLine_ = shapeLength_ <= sizeof inLineShape_;
  inLineStructure_ = gStructureVersion;
  inLineEdits_ = Transform::EditCount();
  inLineBody_ = builtTarget_ ? builtTarget_->body_ : nullptr;
  // A body being destroyed is looked at again at every step.
  inLineBodies_ = builtTarget_ && builtTarget_->dying_ ? Rigidbody2D::bodyEdits_ - 1
                                                       : Rigidbody2D::bodyEdits_;
  inLineObject_ = gameObject();
  inLineFrame_ = builtTarget_ ? &builtTarget_->transform() : nullptr;
  inLineLayer_ = gameObject()->layer;
  inLineSettings_.Take(isTrigger, excludeLayers);
  // A vector's bytes would show only where its points are, not what they hold, so the points are
  // copied apart from this run of fields.
  if (inLine_) std::memcpy(inLineShape_, reinterpret_cast<const char*>(this) + shapeAt_, shapeLength_);
  if (const std::vector<Vec2>* points = Points(); points && !SamePoints(*points, inLinePoints_))
    inLinePoints_ = *points;
}

void Collider2D::Attach(Rigidbody2D* target) {
  // Set, with the built values below, even if the build then fails: a bad shape is not built again
  // at every step, only when something it depends on changes.
  attached_ = true;
  inLine_ = false;
  builtTarget_ = target;
  builtTrigger_ = isTrigger;
  builtOffset_ = offset;
  RememberShape();
  builtPose_ = CurrentPose(target);
  builtFriction_ = friction;
  builtBounciness_ = bounciness;
  builtDensity_ = density;
  builtLayer_ = gameObject()->layer;
  builtExclude_ = excludeLayers;

  ShapeFrame frame;
  frame.translation = builtPose_.position;
  frame.rotation = builtPose_.rotation;
  frame.scale = builtPose_.scale;
  frame.offset = offset;
  ShapeList shapes;
  std::string error;
  if (!Finite(offset) || !Finite(frame.translation) || !std::isfinite(frame.rotation) ||
      !Finite(frame.scale)) {
    ReportError("has a pose or offset that is not a number");
    return;
  }
  if (!BuildShapes(frame, shapes, error)) {
    ReportError(error);
    return;
  }
  lastError_.clear();
  // No shapes means no fixtures, so no static body is made either.
  if (shapes.empty()) return;

  b2Body* body = nullptr;
  if (target) {
    body = target->body_;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    Vec2 p = transform().position().xy();
    float r = transform().rotation();
    def.position = Finite(p) ? ToB2(p) : b2Vec2(0, 0);
    def.angle = std::isfinite(r) ? r * kDeg2Rad : 0;
    // This body holds this collider alone, and Detach destroys it.
    ownBody_ = world_->world().CreateBody(&def);
    body = ownBody_;
  }
  for (auto& [shape, inert] : shapes) {
    b2FixtureDef fd;
    // Box2D copies the shape when the fixture is made, so the list may go at the end of this
    // function.
    fd.shape = shape.get();
    if (inert) fd.filter = kInert;
    fd.density = std::isfinite(density) ? std::max(0.0f, density) : 0;
    fd.friction = std::isfinite(friction) ? std::max(0.0f, friction) : 0;
    fd.restitution = std::isfinite(bounciness) ? std::max(0.0f, bounciness) : 0;
    fd.isSensor = isTrigger;
    // Leads from a fixture back to its collider; ApplyMaterial uses it to tell its own contacts
    // from others on the same body.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixtures_.push_back(body->CreateFixture(&fd));
  }
  if (target) {
    rb_ = target;
    target->colliders_.push_back(this);
    // Runs after all the fixtures are on the body and the collider is listed there, so the mass
    // takes in the whole shape.
    target->RefreshMass();
  }
}

bool Collider2D::Reshape(const Pose& pose) {
  // The last build may have failed; the new pose may suit it better, so the caller rebuilds in
  // full.
  if (fixtures_.empty()) return false;
  ShapeFrame frame;
  frame.translation = pose.position;
  frame.rotation = pose.rotation;
  frame.scale = pose.scale;
  frame.offset = offset;
  ShapeList shapes;
  std::string error;
  if (!Finite(frame.translation) || !std::isfinite(frame.rotation) || !Finite(frame.scale) ||
      !BuildShapes(frame, shapes, error) || shapes.size() != fixtures_.size())
    return false;
  // All kinds are compared before anything is copied, so a mismatch leaves the present shapes
  // untouched for the rebuild. A polygon split into other pieces than before can fail here.
  for (size_t i = 0; i < shapes.size(); ++i) {
    b2Shape::Type type = shapes[i].shape->GetType();
    // Chains own their vertex arrays and cannot be copied over.
    if (type != fixtures_[i]->GetType() || type == b2Shape::e_chain) return false;
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (!CopyShapeOver(*shapes[i].shape, *fixtures_[i]->GetShape())) return false;
  }
  builtPose_ = pose;
  // Re-placing the body at its own pose refreshes the fixtures' broad-phase boxes.
  b2Body* body = fixtures_.front()->GetBody();
  body->SetTransform(body->GetPosition(), body->GetAngle());
  // A sleeping body would not react to its new outline.
  body->SetAwake(true);
  if (rb_) rb_->RefreshMass();
  return true;
}

void Collider2D::Detach() {
  if (!world_) return;
  if (!attached_ && fixtures_.empty() && !ownBody_ && !rb_) return;
  if (world_->world().IsLocked()) {
    Log::Error(Type().name + " on " + ObjectPath(gameObject()) +
               ": removed while the physics world is busy");
    return;
  }
  // Emptied before anything is destroyed, because ending contacts can run callbacks that reach
  // this collider again.
  auto fixtures = std::move(fixtures_);
  fixtures_.clear();
  if (rb_ && rb_->body_)
    for (b2Fixture* f : fixtures) rb_->body_->DestroyFixture(f);  // touching contacts end here
  if (rb_) {
    Rigidbody2D* old = rb_;
    // Cleared before the body refreshes its mass, so the two no longer refer to each other by
    // then.
    rb_ = nullptr;
    std::erase(old->colliders_, this);
    old->RefreshMass();
  }
  if (ownBody_) {
    b2Body* b = ownBody_;
    ownBody_ = nullptr;
    world_->world().DestroyBody(b);
  }
  attached_ = false;
  inLine_ = false;
  builtTarget_ = nullptr;
  // Comes last, when the collider is already fully in its detached state.
  world_->Flush();
}

bool Collider2D::LayersMeet(const Collider2D& a, const Collider2D& b) {
  return LayersMeet(a.gameObject()->layer, a.excludeLayers, b.gameObject()->layer, b.excludeLayers);
}

void Collider2D::ApplyMaterial() {
  if (fixtures_.empty()) return;
  if (gameObject()->layer != builtLayer_ || excludeLayers != builtExclude_) {
    // Pairs are filtered when they meet; touching ones are asked again.
    builtLayer_ = gameObject()->layer;
    builtExclude_ = excludeLayers;
    for (b2Fixture* f : fixtures_) f->Refilter();
  }
  bool frictionChanged = friction != builtFriction_;
  bool bounceChanged = bounciness != builtBounciness_;
  bool densityChanged = density != builtDensity_;
  if (!frictionChanged && !bounceChanged && !densityChanged) return;
  builtFriction_ = friction;
  builtBounciness_ = bounciness;
  builtDensity_ = density;
  for (b2Fixture* f : fixtures_) {
    f->SetFriction(std::isfinite(friction) ? std::max(0.0f, friction) : 0);
    f->SetRestitution(std::isfinite(bounciness) ? std::max(0.0f, bounciness) : 0);
    // Box2D does not work out the mass again when a density is set, hence the RefreshMass at the
    // end.
    f->SetDensity(std::isfinite(density) ? std::max(0.0f, density) : 0);
  }
  // Touching contacts mixed the old values when they began.
  b2Body* body = fixtures_.front()->GetBody();
  // The list holds the contacts of the whole body, which may carry other colliders, so those
  // without this one on either side are passed over.
  for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
    b2Contact* c = ce->contact;
    if (c->GetFixtureA()->GetUserData().pointer != reinterpret_cast<uintptr_t>(this) &&
        c->GetFixtureB()->GetUserData().pointer != reinterpret_cast<uintptr_t>(this))
      continue;
    // Mixes the values of both fixtures afresh: by Box2D's rule, frictions of 0.25 and 1 give 0.5.
    c->ResetFriction();
    c->ResetRestitution();
  }
  if (densityChanged && rb_) rb_->RefreshMass();
}

Rect Collider2D::bounds() const {
  // The first box is taken as it is, because a new b2AABB holds no usable values to combine with.
  // A chain has one child per segment, so each is asked in turn.
  bool any = false;
  b2AABB box;
  for (b2Fixture* f : fixtures_)
    for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB a;
      f->GetShape()->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
      if (any)
        box.Combine(a);
      else
        box = a;
      any = true;
    }
  // Without fixtures the answer is an empty rectangle at the object's position.
  if (!any) {
    Vec3 p = transform().position();
    return {p.x, p.y, 0, 0};
  }
  return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
          box.upperBound.y - box.lowerBound.y};
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!Finite(worldPoint)) return false;
  // Edges and chains have no inside for Box2D, so line colliders do not report a point here.
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(worldPoint))) return true;
  return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
  return world_ && other && world_->IsTouching(this, other);
}

// ---- Shapes ------------------------------------------------------------------------

bool BoxCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out, std::string& error) const {
  if (!Finite(size) || !std::isfinite(edgeRadius)) {
    error = "has a size that is not a number";
    return false;
  }
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  // Each corner is placed by itself, so an uneven scale and the rotation need no further handling.
  std::vector<Vec2> corners{frame.Apply({-hx, -hy}), frame.Apply({hx, -hy}), frame.Apply({hx, hy}),
                            frame.Apply({-hx, hy})};
  return MakePolygon(corners, edgeRadius * frame.RadiusScale(), out, error);
}

const CheckedFloat<BoxCollider2D> kBoxShape[] = {
    {"size.x", [](BoxCollider2D& c) -> float& { return c.size.x; }, limits::kSize, 1},
    {"size.y", [](BoxCollider2D& c) -> float& { return c.size.y; }, limits::kSize, 1},
    {"edgeRadius", [](BoxCollider2D& c) -> float& { return c.edgeRadius; }, limits::kRadius, 0},
};

void BoxCollider2D::KeepSettings() {
  Collider2D::KeepSettings();
  goodShape_.Keep(*this, kBoxShape);
}

float BoxCollider2D::LocalReach() const {
  // Size (4,2) with an edge radius of 0.1 gives 2.1.
  return std::max(std::fabs(size.x), std::fabs(size.y)) * 0.5f + std::fabs(edgeRadius);
}

bool CircleCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out,
                                   std::string& error) const {
  float r = radius * frame.RadiusScale();
  // Tested after scaling: radius 0.5 at scale 0.001 gives 0.0005 and is refused, though the
  // message shows the unscaled 0.5.
  if (!std::isfinite(r) || r < 1e-3f) {
    error = "is too small to collide (radius " + std::to_string(radius) + ")";
    return false;
  }
  auto shape = std::make_unique<b2CircleShape>();
  // The local origin, so that the offset moves the centre.
  shape->m_p = ToB2(frame.Apply({0, 0}));
  shape->m_radius = r;
  out.push_back({std::move(shape)});
  return true;
}

const CheckedFloat<CircleCollider2D> kCircleShape[] = {
    {"radius", [](CircleCollider2D& c) -> float& { return c.radius; }, limits::kSize, 0.5f},
};

void CircleCollider2D::KeepSettings() {
  Collider2D::KeepSettings();
  goodShape_.Keep(*this, kCircleShape);
}

float CircleCollider2D::LocalReach() const {
  return std::fabs(radius);
}

namespace {
float PointsReach(const std::vector<Vec2>& points) {
  float r = 0;
  for (Vec2 p : points) r = std::max({r, std::fabs(p.x), std::fabs(p.y)});
  return r;
}
}  // namespace

bool PolygonCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out,
                                    std::string& error) const {
  std::vector<Vec2> placed;
  // Placed before the split, so the pieces are cut and measured at their final size.
  for (Vec2 p : points) placed.push_back(frame.Apply(p));
  std::vector<std::vector<Vec2>> pieces;
  if (!SplitIntoConvex(placed, b2_maxPolygonVertices, pieces, error)) return false;
  std::string pieceError;
  for (const auto& piece : pieces) MakePolygon(piece, 0, out, pieceError);  // slivers drop out
  // One good piece is enough. The error left by a dropped sliver is reported only when no piece is
  // left.
  if (out.empty()) {
    error = pieceError.empty() ? "is too small to collide" : pieceError;
    return false;
  }
  return true;
}

void PolygonCollider2D::KeepSettings() {
  Collider2D::KeepSettings();
  KeepPoints(points, goodPoints_);
}

float PolygonCollider2D::LocalReach() const {
  return PointsReach(points);
}

namespace {
// The outline's points in the body's frame; false when one is not a number.
bool PlacePoints(const std::vector<Vec2>& points, const Collider2D::ShapeFrame& frame,
                 std::vector<Vec2>& placed, std::string& error) {
  for (Vec2 p : points) {
    Vec2 q = frame.Apply(p);
    if (!Finite(q)) {
      error = "has a point that is not a number";
      return false;
    }
    placed.push_back(q);
  }
  return true;
}
}  // namespace

bool EdgeCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out,
                                 std::string& error) const {
  std::vector<Vec2> placed;
  if (!PlacePoints(points, frame, placed, error)) return false;
  std::vector<b2Vec2> v = Weld(placed, false);
  if (v.size() < 2) {
    error = "needs at least 2 points apart";
    return false;
  }
  float radius = std::isfinite(edgeRadius) ? std::max(0.0f, edgeRadius) * frame.RadiusScale() : 0;
  // A line with a radius, or of only two points, becomes separate edges, one fixture per segment:
  // four points give three. Unlike chains, these can be reshaped in place.
  if (radius > 0 || v.size() == 2) {
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      auto edge = std::make_unique<b2EdgeShape>();
      edge->SetTwoSided(v[i], v[i + 1]);
      edge->m_radius = b2_polygonRadius + radius;
      out.push_back({std::move(edge)});
    }
    return true;
  }
  AddChains(v, false, oneSided, out);
  return true;
}

const CheckedFloat<EdgeCollider2D> kEdgeShape[] = {
    {"edgeRadius", [](EdgeCollider2D& c) -> float& { return c.edgeRadius; }, limits::kRadius, 0},
};

void EdgeCollider2D::KeepSettings() {
  Collider2D::KeepSettings();
  KeepPoints(points, goodPoints_);
  goodShape_.Keep(*this, kEdgeShape);
}

float EdgeCollider2D::LocalReach() const {
  return PointsReach(points) + std::fabs(edgeRadius);
}

bool ChainCollider2D::BuildShapes(const ShapeFrame& frame, ShapeList& out,
                                  std::string& error) const {
  std::vector<Vec2> placed;
  if (!PlacePoints(points, frame, placed, error)) return false;
  // For a loop, a last point on top of the first is dropped, since CreateLoop closes the outline
  // itself.
  std::vector<b2Vec2> v = Weld(placed, loop);
  if (v.size() < (loop ? 3u : 2u)) {
    error = loop ? "needs at least 3 points apart to loop" : "needs at least 2 points apart";
    return false;
  }
  AddChains(v, loop, false, out);
  return true;
}

void ChainCollider2D::KeepSettings() {
  Collider2D::KeepSettings();
  KeepPoints(points, goodPoints_);
}

float ChainCollider2D::LocalReach() const {
  return PointsReach(points);
}

// What each kind of shape is built from: its ShapeFields(), kept as built.
#define TY_SHAPE_AS_BUILT(Type)           \
  bool Type::ShapeChanged() const {       \
    return built_.Differs(ShapeFields()); \
  }                                       \
  void Type::RememberShape() {            \
    built_.Take(ShapeFields());           \
  }
// Attach calls RememberShape, and ReconcileNow asks ShapeChanged whether the fields still match
// what was taken then.
TY_SHAPE_AS_BUILT(BoxCollider2D)
TY_SHAPE_AS_BUILT(CircleCollider2D)
TY_SHAPE_AS_BUILT(PolygonCollider2D)
TY_SHAPE_AS_BUILT(EdgeCollider2D)
TY_SHAPE_AS_BUILT(ChainCollider2D)
#undef TY_SHAPE_AS_BUILT

TY_REGISTER_ABSTRACT(Collider2D) {
  // The fields shared by all shapes stand here once; each shape below lists only its own.
  t.Field("isTrigger", &Collider2D::isTrigger);
  t.Field("friction", &Collider2D::friction);
  t.Field("bounciness", &Collider2D::bounciness);
  t.Field("density", &Collider2D::density);
  t.Field("offset", &Collider2D::offset);
  t.Field("excludeLayers", &Collider2D::excludeLayers);
}

TY_REGISTER(BoxCollider2D) {
  t.Field("size", &BoxCollider2D::size);
  t.Field("edgeRadius", &BoxCollider2D::edgeRadius);
}

TY_REGISTER(CircleCollider2D) {
  t.Field("radius", &CircleCollider2D::radius);
}

TY_REGISTER(PolygonCollider2D) {
  t.Field("points", &PolygonCollider2D::points);
}

TY_REGISTER(EdgeCollider2D) {
  t.Field("points", &EdgeCollider2D::points);
  t.Field("edgeRadius", &EdgeCollider2D::edgeRadius);
  t.Field("oneSided", &EdgeCollider2D::oneSided);
}

TY_REGISTER(ChainCollider2D) {
  t.Field("points", &ChainCollider2D::points);
  t.Field("loop", &ChainCollider2D::loop);
}

}  // namespace ty
