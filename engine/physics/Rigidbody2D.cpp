#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace ty {

namespace {

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

// Moves smaller than float noise from converting poses between world and
// local space are not teleports.
bool Moved(Vec2 a, Vec2 b) {
  float tol = 1e-5f + 2e-6f * std::max(std::fabs(a.x) + std::fabs(a.y), 1.0f);
  return std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol;
}
bool SameBits(Vec2 a, Vec2 b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Turned(float a, float b) {
  return std::fabs(a - b) > 1e-4f + 1e-6f * std::fabs(a);
}

// Rotational inertia about the centre for bodies whose shapes give none
// (about that of a disc of radius 0.45 per unit of mass).
constexpr float kDefaultInertiaPerMass = 0.1f;

const CheckedFloat<Rigidbody2D> kChecked[] = {
    {"mass", [](Rigidbody2D& r) -> float& { return r.mass; }, limits::kMass, 0},
    {"gravityScale", [](Rigidbody2D& r) -> float& { return r.gravityScale; }, limits::kGravityScale,
     1},
    {"linearDrag", [](Rigidbody2D& r) -> float& { return r.linearDrag; }, limits::kDrag, 0},
    {"angularDrag", [](Rigidbody2D& r) -> float& { return r.angularDrag; }, limits::kDrag, 0.05f},
};

}  // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
  // Handles to this body read as empty from now on.
  NoteBodyEdit();
  // The object tree is coming apart: colliders only let go.
  DestroyBody(false);
  if (world_) world_->Remove(this);
}

void Rigidbody2D::Awake() {
  Engine* e = Engine::Current();
  if (!e) return;
  object_ = gameObject();
  if (!world_) {
    world_ = &e->physics();
    world_->Add(this);
  }
  CreateBody();
}

void Rigidbody2D::CreateBody() {
  if (!world_ || body_ || dying_) return;
  if (world_->world().IsLocked()) {
    Log::Error("Rigidbody2D on " + name() + ": created while the physics world is busy");
    return;
  }
  good_.Keep(*this, kChecked);
  b2BodyDef def;
  def.type = ToB2(bodyType);
  float r = transform().rotation();
  def.position = ToB2(StartPosition());
  def.angle = std::isfinite(r) ? r * kDeg2Rad : 0;
  def.linearVelocity = Finite(pendingVelocity_) ? ToB2(pendingVelocity_) : b2Vec2(0, 0);
  def.angularVelocity =
      std::isfinite(pendingAngularVelocity_) ? pendingAngularVelocity_ * kDeg2Rad : 0;
  def.linearDamping = std::isfinite(linearDrag) ? std::max(0.0f, linearDrag) : 0;
  def.angularDamping = std::isfinite(angularDrag) ? std::max(0.0f, angularDrag) : 0;
  def.gravityScale = std::isfinite(gravityScale) ? gravityScale : 1;
  def.fixedRotation = freezeRotation;
  def.bullet = collisionDetectionMode == CollisionDetectionMode2D::Continuous;
  def.enabled = false;  // OnEnable switches it on
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = world_->world().CreateBody(&def);
  NoteBodyEdit();
  // Made switched off and with the settings as they stand: the next step
  // applies them all once more.
  applied_.Forget();
  RememberPose();
  RefreshMass();
  // Colliders below us that waited for a body, or sat on another one, move here.
  for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>(true)) c->Reconcile();
  world_->RetryJoints();
  world_->Flush();
}

Vec2 Rigidbody2D::StartPosition() {
  Vec2 p = transform().position().xy();
  if (!Finite(p)) return {};
  return AcceptValue(*this, "position", p, {}, limits::kPosition) ? p : Vec2{};
}

void Rigidbody2D::DestroyBody(bool reattachColliders) {
  if (!body_ || !world_) {
    body_ = nullptr;
    return;
  }
  if (world_->world().IsLocked()) {
    Log::Error("Rigidbody2D on " + name() + ": destroyed while the physics world is busy");
    return;
  }
  bool wasDying = dying_;
  dying_ = true;
  NoteBodyEdit();
  auto colliders = colliders_;
  for (Collider2D* c : colliders) c->Detach();
  colliders_.clear();
  b2Body* b = body_;
  body_ = nullptr;
  world_->world().DestroyBody(b);  // joints on it say goodbye
  // The colliders look for the next body up (or make their own).
  if (reattachColliders)
    for (Collider2D* c : colliders) c->Reconcile();
  dying_ = wasDying;
  NoteBodyEdit();
  world_->Flush();
}

void Rigidbody2D::OnEnable() {
  if (!body_) return;
  // The object may have been moved while it was inactive.
  Vec2 p = transform().position().xy();
  float r = transform().rotation();
  if (Finite(p) && std::isfinite(r) &&
      AcceptValue(*this, "position", p, ToVec(body_->GetPosition()), limits::kPosition))
    body_->SetTransform(ToB2(p), r * kDeg2Rad);
  RememberPose();
  ApplySettings();
  body_->SetAwake(true);
}

void Rigidbody2D::OnDisable() {
  // Switching off is applied (or checked) at the next step, as every setting.
  applied_.Forget();
  if (!body_ || !world_) return;
  if (body_->IsEnabled() && !world_->world().IsLocked()) body_->SetEnabled(false);
  world_->Flush();
}

void Rigidbody2D::OnDestroy() {
  dying_ = true;
  NoteBodyEdit();
  DestroyBody(true);
}

void Rigidbody2D::WorldGone() {
  NoteBodyEdit();
  body_ = nullptr;
  world_ = nullptr;
  colliders_.clear();
}

void Rigidbody2D::RememberPose() {
  lastPosition_ = transform().position().xy();
  lastRotation_ = transform().rotation();
  poseEdits_ = Transform::EditCount();
}

void Rigidbody2D::ApplySettings() {
  if (!body_) return;
  good_.Keep(*this, kChecked);
  bool massDirty = mass != appliedMass_ || autoCenterOfMass != appliedAutoCenter_ ||
                   (!autoCenterOfMass && !(customCenterOfMass_ == appliedCenter_));
  b2BodyType type = ToB2(bodyType);
  if (body_->GetType() != type) {
    body_->SetType(type);
    massDirty = true;
  }
  if (body_->IsFixedRotation() != freezeRotation) {
    body_->SetFixedRotation(freezeRotation);
    massDirty = true;
  }
  // Type and rotation changes reset Box2D's mass; the override goes back on.
  if (massDirty) RefreshMass();
  float g = std::isfinite(gravityScale) ? gravityScale : 1;
  if (body_->GetGravityScale() != g) {
    body_->SetGravityScale(g);
    body_->SetAwake(true);
  }
  body_->SetLinearDamping(std::isfinite(linearDrag) ? std::max(0.0f, linearDrag) : 0);
  body_->SetAngularDamping(std::isfinite(angularDrag) ? std::max(0.0f, angularDrag) : 0);
  body_->SetBullet(collisionDetectionMode == CollisionDetectionMode2D::Continuous);
  bool on = simulated && enableDelivered;
  if (body_->IsEnabled() != on) body_->SetEnabled(on);
  applied_.Take(bodyType, autoCenterOfMass);
  appliedCustomCenter_ = customCenterOfMass_;
}

[[gnu::always_inline]] inline bool Rigidbody2D::SettingsApplied() const {
  // The settings ApplySettings hands to Box2D, applied only on change (the
  // same bits apply the same way). The body's own switches (type, on, fixed
  // rotation, bullet) are set only by ApplySettings from these settings;
  // what else switches the body (made off, switched off with the component)
  // forgets what was applied.
  return applied_.Same(bodyType, autoCenterOfMass) &&
         SameBits(appliedCustomCenter_, customCenterOfMass_);
}

void Rigidbody2D::RefreshMass() {
  NoteBodyEdit();
  if (!body_ || (world_ && world_->world().IsLocked())) return;
  appliedMass_ = mass;
  appliedAutoCenter_ = autoCenterOfMass;
  appliedCenter_ = customCenterOfMass_;
  if (body_->GetType() != b2_dynamicBody) return;
  body_->ResetMassData();
  b2MassData md;
  body_->GetMassData(&md);
  float m = md.mass > 0 ? md.mass : 1.0f;
  Vec2 c = ToVec(md.center);
  float inertiaAtCentre = md.I - m * b2Dot(md.center, md.center);
  bool changed = false;
  if (mass > 0 && std::isfinite(mass) && mass != m) {
    inertiaAtCentre *= mass / m;
    m = mass;
    changed = true;
  }
  if (!autoCenterOfMass && Finite(customCenterOfMass_) && !(customCenterOfMass_ == c)) {
    c = customCenterOfMass_;
    changed = true;
  }
  if (!(inertiaAtCentre > 0) && !freezeRotation) {
    inertiaAtCentre = kDefaultInertiaPerMass * m;
    changed = true;
  }
  if (!changed) return;
  float offsetTerm = m * (c.x * c.x + c.y * c.y);
  // Box2D takes inertia about the body origin and subtracts the offset term
  // again; keep the centre term large enough to survive that in floats.
  inertiaAtCentre = std::max(inertiaAtCentre, 1e-5f * (1.0f + offsetTerm));
  md.mass = m;
  md.center = ToB2(c);
  md.I = freezeRotation ? 0.0f : inertiaAtCentre + offsetTerm;
  body_->SetMassData(&md);
}

void Rigidbody2D::PreStepAll(const std::vector<Rigidbody2D*>& bodies, float dt,
                             std::vector<Rigidbody2D*>& restoring) {
  for (size_t i = 0; i < bodies.size(); ++i) {
    Rigidbody2D* rb = bodies[i];
    // Nothing to do: the settings as applied, the pose as last read, no move asked.
    if (rb->body_ && rb->SettingsApplied() && !rb->movePending_ && !rb->rotatePending_ &&
        !rb->object_->transform().EditedSince(rb->poseEdits_, nullptr))
      continue;
    rb->PreStep(dt);
    if (rb->restoreVelocity_ || rb->restoreAngular_) restoring.push_back(rb);
  }
}

void Rigidbody2D::PreStep(float dt) {
  if (!body_) return;
  if (!SettingsApplied()) ApplySettings();
  // Game code moved the transform: the body follows (switched off or not).
  // Unedited since it was last read, it reads as lastPosition_ did.
  if (transform().EditedSince(poseEdits_, nullptr)) {
    Vec2 p = transform().position().xy();
    float r = transform().rotation();
    bool wroteBack = false;
    if ((Moved(p, lastPosition_) || Turned(r, lastRotation_)) && Finite(p) && std::isfinite(r)) {
      if (AcceptValue(*this, "position", p, ToVec(body_->GetPosition()), limits::kPosition)) {
        body_->SetTransform(ToB2(p), r * kDeg2Rad);
        body_->SetAwake(true);
      } else {
        WriteBack();  // the object stays where its body is, and remembers it
        wroteBack = true;
      }
    }
    // The transform is as read above unless it was written back.
    if (!wroteBack) {
      lastPosition_ = p;
      lastRotation_ = r;
      poseEdits_ = Transform::EditCount();
    }
  }
  if (movePending_ || rotatePending_) {
    bool kinematic = body_->GetType() == b2_kinematicBody && body_->IsEnabled();
    b2Vec2 pos = body_->GetPosition();
    float angle = body_->GetAngle();
    if (kinematic) {
      if (movePending_) {
        savedVelocity_ = ToVec(body_->GetLinearVelocity());
        restoreVelocity_ = true;
        body_->SetLinearVelocity(
            b2Vec2((moveTarget_.x - pos.x) / dt, (moveTarget_.y - pos.y) / dt));
      }
      if (rotatePending_) {
        savedAngular_ = body_->GetAngularVelocity();
        restoreAngular_ = true;
        body_->SetAngularVelocity((rotateTarget_ * kDeg2Rad - angle) / dt);
      }
      body_->SetAwake(true);
    } else {
      body_->SetTransform(movePending_ ? ToB2(moveTarget_) : pos,
                          rotatePending_ ? rotateTarget_ * kDeg2Rad : angle);
      body_->SetAwake(true);
    }
    movePending_ = rotatePending_ = false;
  }
}

void Rigidbody2D::PostStep() {
  if (!body_) return;
  if (restoreVelocity_) body_->SetLinearVelocity(ToB2(savedVelocity_));
  if (restoreAngular_) body_->SetAngularVelocity(savedAngular_);
  restoreVelocity_ = restoreAngular_ = false;
}

void Rigidbody2D::WriteBack() {
  if (!body_) return;
  Vec2 p = ToVec(body_->GetPosition());
  const float degrees = body_->GetAngle() * kRad2Deg;
  Transform& t = transform();
  t.SetPose(p, degrees);
  if (!t.parent()) {
    // At the root the transform reads back as it was set: its world pose
    // is left to be worked out when someone asks.
    lastPosition_ = p;
    lastRotation_ = degrees;
    poseEdits_ = Transform::EditCount();
  } else {
    RememberPose();
  }
  wrote_ = true;
  wrotePosition_ = p;
  wroteAngle_ = body_->GetAngle();
  wroteTransformPosition_ = lastPosition_;
  wroteTransformRotation_ = lastRotation_;
}

void Rigidbody2D::WriteBackAll(const std::vector<std::pair<int, Rigidbody2D*>>& order) {
  for (const auto& [depth, rb] : order) {
    if (!rb->usable() || rb->body_->GetType() == b2_staticBody || !rb->body_->IsEnabled()) continue;
    rb->WriteBackIfMoved();
  }
}

inline void Rigidbody2D::WriteBackIfMoved() {
  if (!body_) return;
  // lastPosition_ is the transform as the step began (nothing moves it
  // during the step); a body at rest under a still transform is skipped.
  if (wrote_ && wrotePosition_ == ToVec(body_->GetPosition()) && wroteAngle_ == body_->GetAngle() &&
      wroteTransformPosition_ == lastPosition_ && wroteTransformRotation_ == lastRotation_)
    return;
  WriteBack();
}

void Rigidbody2D::SetIsKinematic(bool on) {
  bodyType = on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
  if (body_ && !world_->world().IsLocked()) ApplySettings();
}

Vec2 Rigidbody2D::centerOfMass() const {
  if (!autoCenterOfMass) return customCenterOfMass_;
  return body_ ? ToVec(body_->GetLocalCenter()) : Vec2{};
}

void Rigidbody2D::SetCenterOfMass(Vec2 local) {
  if (!AcceptValue(*this, "centerOfMass", local, centerOfMass(), limits::kPosition)) return;
  customCenterOfMass_ = local;
  autoCenterOfMass = false;
  RefreshMass();
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
  if (body_) return ToVec(body_->GetWorldCenter());
  return transform().TransformPoint(centerOfMass()).xy();
}

float Rigidbody2D::bodyMass() const {
  if (body_) return body_->GetMass();
  return bodyType == RigidbodyType2D::Dynamic ? (mass > 0 ? mass : 1.0f) : 0.0f;
}

float Rigidbody2D::inertia() const {
  if (!body_) return 0;
  b2MassData md;
  body_->GetMassData(&md);
  return md.I - md.mass * b2Dot(md.center, md.center);
}

Vec2 Rigidbody2D::velocity() const {
  return body_ ? ToVec(body_->GetLinearVelocity()) : pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!AcceptValue(*this, "velocity", v, velocity(), limits::kSpeed)) return;
  pendingVelocity_ = v;
  if (body_) body_->SetLinearVelocity(ToB2(v));
  restoreVelocity_ = false;
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRad2Deg : pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!AcceptValue(*this, "angularVelocity", degreesPerSecond, angularVelocity(),
                   limits::kAngularSpeed))
    return;
  pendingAngularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
  restoreAngular_ = false;
}

Vec2 Rigidbody2D::position() const {
  return body_ ? ToVec(body_->GetPosition()) : transform().position().xy();
}

float Rigidbody2D::rotation() const {
  return body_ ? body_->GetAngle() * kRad2Deg : transform().rotation();
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
  if (!AcceptValue(*this, "MovePosition", worldPosition, position(), limits::kPosition)) return;
  moveTarget_ = worldPosition;
  movePending_ = true;
}

void Rigidbody2D::MoveRotation(float worldDegrees) {
  if (!AcceptValue(*this, "MoveRotation", worldDegrees, rotation(), limits::kAngle)) return;
  rotateTarget_ = worldDegrees;
  rotatePending_ = true;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (!body_ || !Finite(force)) return;
  if (mode == ForceMode2D::Impulse)
    body_->ApplyLinearImpulseToCenter(ToB2(force), true);
  else
    body_->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  if (!body_ || !Finite(force) || !Finite(worldPoint)) return;
  if (mode == ForceMode2D::Impulse)
    body_->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
  else
    body_->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!body_ || !std::isfinite(torque)) return;
  if (mode == ForceMode2D::Impulse)
    body_->ApplyAngularImpulse(torque, true);
  else
    body_->ApplyTorque(torque, true);
}

void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}
void Rigidbody2D::Sleep() {
  if (body_) body_->SetAwake(false);
}
bool Rigidbody2D::IsAwake() const {
  return body_ && body_->IsAwake();
}

Vec2 Rigidbody2D::GetPointVelocity(Vec2 worldPoint) const {
  if (!body_ || !Finite(worldPoint)) return {};
  return ToVec(body_->GetLinearVelocityFromWorldPoint(ToB2(worldPoint)));
}

TY_REGISTER(Rigidbody2D) {
  t.Field("bodyType", &Rigidbody2D::bodyType);
  t.Field("mass", &Rigidbody2D::mass);
  t.Field("gravityScale", &Rigidbody2D::gravityScale);
  t.Field("linearDrag", &Rigidbody2D::linearDrag);
  t.Field("angularDrag", &Rigidbody2D::angularDrag);
  t.Field("freezeRotation", &Rigidbody2D::freezeRotation);
  t.Field("simulated", &Rigidbody2D::simulated);
  t.Field("collisionDetectionMode", &Rigidbody2D::collisionDetectionMode);
  // Setting centerOfMass turns autoCenterOfMass off; the flag comes after it
  // so that copies keep the original's choice.
  t.Property<Vec2>(
      "centerOfMass", [](const Rigidbody2D& r) { return r.centerOfMass(); },
      [](Rigidbody2D& r, const Vec2& v) { r.SetCenterOfMass(v); });
  t.Field("autoCenterOfMass", &Rigidbody2D::autoCenterOfMass);
  t.Property<Vec2>(
      "velocity", [](const Rigidbody2D& r) { return r.velocity(); },
      [](Rigidbody2D& r, const Vec2& v) { r.SetVelocity(v); });
  t.Property<float>(
      "angularVelocity", [](const Rigidbody2D& r) { return r.angularVelocity(); },
      [](Rigidbody2D& r, const float& v) { r.SetAngularVelocity(v); });
  t.Method("WakeUp", &Rigidbody2D::WakeUp);
  t.Method("Sleep", &Rigidbody2D::Sleep);
}

}  // namespace ty
