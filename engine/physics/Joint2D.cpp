/*
 * Keeps a Box2D joint in step with the settings and bodies of each joint component. Sync and
 * SyncAll first ask StillSynced, a cheap comparison with what NoteSynced recorded, and call
 * SyncNow when anything differs. SyncNow destroys and rebuilds the joint when a body or a setting
 * fixed at creation has changed, and hands the rest to ApplyRuntime. The joint types supply
 * CreateJoint, ApplyRuntime and their own checked settings. Nothing is built until Awake has found
 * the world, and the world can take its pointers back through WorldGone and JointGone.
 */
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Joint2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace ty {

namespace {

float Finite(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}
// A divisor near zero returns a undivided, so an object scaled to nothing on one axis still gets a
// finite connected anchor.
float SafeDiv(float a, float b) {
  return std::fabs(b) < 1e-8f ? a : a / b;
}

// A Ref that once pointed at something that is now gone (as opposed to one
// that was never set).
template <class T>
bool Orphaned(const Ref<T>& r) {
  // owner_before compares control blocks, not targets. An expired handle still holds its block and
  // so differs from an empty weak_ptr, though both read as null.
  const std::weak_ptr<T>& w = r.weak();
  std::weak_ptr<T> never;
  bool everSet = w.owner_before(never) || never.owner_before(w);
  return everSet && w.expired();
}

b2Vec2 Axis(float degrees) {
  Vec2 a = Vec2::Rotate({1, 0}, Finite(degrees, 0));
  return ToB2(a);
}

}  // namespace

// The joint goes first because DestroyJoint needs world_. After WorldGone both steps leave the
// world alone.
Joint2D::~Joint2D() {
  DestroyJoint();
  if (world_) world_->Remove(this);
}

// Registers with the world once; a repeated call finds world_ set and returns. Without an engine
// world_ stays null and SyncNow does nothing.
void Joint2D::Awake() {
  Engine* e = Engine::Current();
  if (!e || world_) return;
  world_ = &e->physics();
  world_->Add(this);
}

void Joint2D::OnEnable() {
  Sync();
}
void Joint2D::OnDisable() {
  DestroyJoint();
}
void Joint2D::OnDestroy() {
  DestroyJoint();
}

// Drops the pointers without calling Box2D, because a b2World frees its joints itself. With world_
// null, the destructor has nothing left to remove.
void Joint2D::WorldGone() {
  synced_ = false;
  joint_ = nullptr;
  world_ = nullptr;
}

// Box2D frees a body's joints along with the body, so a joint can vanish without DestroyJoint.
// Clearing joint_ prevents a second free, and clearing synced_ makes the next Sync look at the
// bodies again.
void Joint2D::JointGone() {
  synced_ = false;
  joint_ = nullptr;
}

Rigidbody2D* Joint2D::attachedRigidbody() const {
  return gameObject() ? gameObject()->GetComponent<Rigidbody2D>() : nullptr;
}

// Null stores a fresh Ref, which Orphaned does not count as lost, so the joint is pinned to the
// ground body. Passing the joint's own body sets it free instead.
void Joint2D::SetConnectedBody(Rigidbody2D* body) {
  connectedBody = body ? Ref<Rigidbody2D>(body) : Ref<Rigidbody2D>();
  Sync();
}

// Compares with the values last pushed to the joint and remembers the new ones. SyncNow empties
// the list after a build, so the sizes differ and a new joint receives everything. A NaN never
// equals itself and would count as a change each time.
bool Joint2D::RuntimeChanged(std::initializer_list<float> values) {
  if (appliedRuntime_.size() == values.size() &&
      std::equal(values.begin(), values.end(), appliedRuntime_.begin()))
    return false;
  appliedRuntime_.assign(values);
  return true;
}

float Joint2D::fixedDt() const {
  return world_ ? world_->lastStepLength() : 0.02f;
}

// Box2D keeps impulses and wants the inverse step to turn them into forces: an impulse of 0.1 over
// a 0.02 step reads as 5.
Vec2 Joint2D::reactionForce() const {
  return joint_ ? ToVec(joint_->GetReactionForce(1.0f / fixedDt())) : Vec2{};
}

float Joint2D::reactionTorque() const {
  return joint_ ? joint_->GetReactionTorque(1.0f / fixedDt()) : 0.0f;
}

// A failing joint is synced again and again, so a message is logged only when it differs from the
// last one. A successful build clears the memory, and the same fault is then reported anew.
void Joint2D::ReportError(const std::string& error) {
  if (error == lastError_) return;
  lastError_ = error;
  Log::Error(Type().name + " on " + ObjectPath(gameObject()) + " " + error);
}

// Gathers what can only be set by building the joint anew. An automatic connected anchor is
// blanked because SyncNow writes that field itself, and its own write would otherwise look like a
// change and force a rebuild.
Joint2D::Structure Joint2D::CurrentStructure() const {
  return {enableCollision, autoConfigureConnectedAnchor, anchor,
          autoConfigureConnectedAnchor ? Vec2{} : connectedAnchor, StructureAngle()};
}

void Joint2D::DestroyJoint() {
  synced_ = false;
  if (!joint_) return;
  if (!world_) {
    joint_ = nullptr;
    return;
  }
  // Box2D cannot destroy joints during a step. joint_ is kept here, so a later call can still
  // remove it.
  if (world_->world().IsLocked()) {
    Log::Error(Type().name + " on " + ObjectPath(gameObject()) +
               ": removed while the physics world is busy");
    return;
  }
  b2Joint* j = joint_;
  joint_ = nullptr;
  world_->world().DestroyJoint(j);
}

// The accessors return references, so a setting can be written as well as read through its row.
const CheckedFloat<Joint2D> kAnchors[] = {
    {"anchor.x", [](Joint2D& j) -> float& { return j.anchor.x; }, limits::kPosition, 0},
    {"anchor.y", [](Joint2D& j) -> float& { return j.anchor.y; }, limits::kPosition, 0},
    {"connectedAnchor.x", [](Joint2D& j) -> float& { return j.connectedAnchor.x; },
     limits::kPosition, 0},
    {"connectedAnchor.y", [](Joint2D& j) -> float& { return j.connectedAnchor.y; },
     limits::kPosition, 0},
};

// The joint types call this first and then check their own table. SyncNow runs it before reading
// any setting.
void Joint2D::KeepSettings() {
  good_.Keep(*this, kAnchors);
}

// The bodies as the last Sync left them, by a full look: still usable, the
// same Box2D bodies under the joint, of the same masses (springs follow them).
bool Joint2D::BodiesAsSynced() const {
  if (!syncedA_->usable()) return false;
  // Synced without a joint means connected to its own body, so there are no built bodies to
  // compare.
  if (!joint_) return true;
  if (syncedA_->body() != builtBodyA_) return false;
  // A null syncedB_ stands for the ground body, which has no Rigidbody2D to ask.
  if (syncedB_ && (!syncedB_->usable() || syncedB_->body() != builtBodyB_)) return false;
  return builtBodyA_->GetMass() == syncedMassA_ && builtBodyB_->GetMass() == syncedMassB_;
}

// The connected body as the last Sync left it, by a full look. Free on its
// own body, a Sync would only look at the settings; a connection by hand to
// a body already gone undoes the joint.
bool Joint2D::ConnectionAsSynced() const {
  Rigidbody2D* b = connectedBody.get();
  // Null on both sides is not enough: a joint pinned to the world and one whose new target is
  // already gone both read null, so the next line asks Orphaned too.
  if (b != syncedB_) return false;
  return !joint_ ? b == syncedA_ : b || !Orphaned(connectedBody);
}

// Inline for SyncAll: it runs for every joint at every step.
[[gnu::always_inline]] inline bool Joint2D::StillSynced() const {
  // The structure version is shared by all joints, so a change to it sends each of them through
  // SyncNow again. It must be checked before the full look, which follows the plain pointer
  // syncedA_.
  if (!synced_ || syncedStructure_ != gStructureVersion) return false;
  // The tree stands, so the attached body is the same; the bodies may still
  // go. No body made, unmade, reweighed or freed since (a handle reads as
  // empty only once its body is freed), and the handle's bytes as noted:
  // neither the bodies nor the connection need a look.
  if ((syncedBodies_ != Rigidbody2D::bodyEdits_ ||
       !SameBytes(syncedRef_, static_cast<const void*>(&connectedBody), sizeof connectedBody)) &&
      (!ConnectionAsSynced() || !BodiesAsSynced()))
    return false;
  // The settings' bytes as noted are values Sync kept (none is not a number).
  return syncedBase_.Same(enableCollision, autoConfigureConnectedAnchor) &&
         SameBytes(syncedOwn_, reinterpret_cast<const char*>(this) + ownAt_, ownLength_);
}

void Joint2D::Sync() {
  // Synced means awake, enabled and not being destroyed (each of which the
  // tree's version tells), so it goes first.
  if (!StillSynced()) SyncNow();
}

// Indexing with a fresh size each round stays valid if the list grows while a joint is syncing.
void Joint2D::SyncAll(const std::vector<Joint2D*>& joints) {
  for (size_t i = 0; i < joints.size(); ++i)
    if (!joints[i]->StillSynced()) joints[i]->SyncNow();
}

// The slow path. Each early return except the one for a joint on its own body leaves the state
// unnoted, so the next Sync comes back here and a joint waiting for a body or a corrected setting
// is built once it can be.
void Joint2D::SyncNow() {
  if (!world_) return;
  // Sync can also be called from SetConnectedBody, when the component may be disabled or on its
  // way out; then the joint must go, not be built.
  bool want = awoken && enableDelivered && !gameObject()->IsPendingDestroy();
  if (!want) {
    DestroyJoint();
    return;
  }
  // Box2D cannot create or destroy joints in mid-step, so the work waits for a later Sync.
  if (world_->world().IsLocked()) return;
  synced_ = false;
  // Must precede CurrentStructure, so that the comparison and the build see checked values.
  KeepSettings();
  Rigidbody2D* a = attachedRigidbody();
  if (!a) {
    ReportError("needs a Rigidbody2D on its object");
    DestroyJoint();
    return;
  }
  Rigidbody2D* b = connectedBody.get();
  // A body that has not woken yet is waited for; a destroyed connected body
  // leaves the joint off rather than pinning it to the world.
  if (!a->usable() || (b && !b->usable()) || (!b && Orphaned(connectedBody))) {
    DestroyJoint();
    return;
  }
  // Connected to its own body is how a holder lets go: the joint is free
  // until it is connected elsewhere, and that new hold starts from the pose
  // the bodies are in then.
  if (b == a) {
    DestroyJoint();
    referenceValid_ = false;
    // Noting this state lets later steps skip the joint until its connection, body or settings
    // change.
    NoteSynced(a, nullptr, nullptr);
    return;
  }
  b2Body* bodyA = a->body();
  b2Body* bodyB = b ? b->body() : world_->groundBody();
  const Structure structure = CurrentStructure();
  // The b2Body pointers are compared as well as the components, since a Rigidbody2D can get a new
  // Box2D body while staying the same component.
  if (joint_ && (a != builtA_ || b != builtB_ || bodyA != builtBodyA_ || bodyB != builtBodyB_ ||
                 !(structure == builtStructure_)))
    DestroyJoint();
  // A joint just built wrote the settings it configures; the next Sync
  // looks at them once more before any is taken as it stands.
  const bool built = !joint_;
  if (!joint_) {
    if (!Finite(anchor) || !Finite(connectedAnchor)) {
      ReportError("has an anchor that is not a number");
      return;
    }
    Frame f;
    f.bodyA = bodyA;
    f.bodyB = bodyB;
    Vec3 sa = a->transform().lossyScale();
    // Box2D bodies have no scale, so the object's scale is multiplied in here: an anchor of 0.5 on
    // an object scaled by 2 sits 1 unit from the body's origin.
    f.localAnchorA = {anchor.x * sa.x, anchor.y * sa.y};
    b2Vec2 worldAnchor = bodyA->GetWorldPoint(ToB2(f.localAnchorA));
    if (autoConfigureConnectedAnchor) {
      // Picks the point of body B that lies under the anchor right now, so building the joint does
      // not pull the bodies together. The setting is written back with B's scale divided out: a
      // local 3 at scale 2 is stored as 1.5.
      b2Vec2 local = bodyB->GetLocalPoint(worldAnchor);
      f.localAnchorB = ToVec(local);
      if (b) {
        Vec3 sb = b->transform().lossyScale();
        connectedAnchor = {SafeDiv(local.x, sb.x), SafeDiv(local.y, sb.y)};
      } else {
        // Without a connected body the connected anchor is a world position, both when written
        // here and when read in the last branch below.
        connectedAnchor = ToVec(worldAnchor);
      }
    } else if (b) {
      Vec3 sb = b->transform().lossyScale();
      f.localAnchorB = {connectedAnchor.x * sb.x, connectedAnchor.y * sb.y};
    } else {
      f.localAnchorB = ToVec(bodyB->GetLocalPoint(ToB2(connectedAnchor)));
    }
    // A huge scale makes huge anchors out of small ones.
    for (Vec2 a : {f.localAnchorA, f.localAnchorB})
      if (!limits::kPosition.Holds(a.x) || !limits::kPosition.Holds(a.y)) {
        ReportError("has an anchor past " + std::to_string(static_cast<int>(limits::kUnits)) +
                    " units from its body (scaled with its object)");
        return;
      }
    // Rebuilding between the same bodies keeps the zero angle where it was.
    if (!referenceValid_ || referenceA_ != a || referenceB_ != b) {
      // Makes the current pose the zero angle. Bodies at 0.2 and 0.5 radians store 0.3; if B has
      // turned to 0.9 when a setting forces a rebuild, the hinge still reads 0.9 - 0.2 - 0.3 = 0.4
      // instead of jumping back to 0.
      referenceAngle_ = bodyB->GetAngle() - bodyA->GetAngle();
      referenceValid_ = true;
      referenceA_ = a;
      referenceB_ = b;
    }
    f.referenceAngle = referenceAngle_;
    f.collideConnected = enableCollision;
    joint_ = CreateJoint(world_->world(), f);
    if (!joint_) return;
    // Lets code that holds only the b2Joint find its component.
    joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    // What was applied belonged to the previous joint; emptying the list makes ApplyRuntime below
    // set up the new one in full.
    appliedRuntime_.clear();
    builtA_ = a;
    builtB_ = b;
    builtBodyA_ = bodyA;
    builtBodyB_ = bodyB;
    builtStructure_ = structure;
    lastError_.clear();
  }
  ApplyRuntime();
  if (!built) NoteSynced(a, bodyA, bodyB);
}

// Records everything StillSynced compares. Null bodies are passed when the joint is connected to
// its own body, and their masses are noted as 0.
void Joint2D::NoteSynced(Rigidbody2D* a, b2Body* bodyA, b2Body* bodyB) {
  synced_ = true;
  syncedStructure_ = gStructureVersion;
  syncedA_ = a;
  syncedB_ = connectedBody.get();
  syncedMassA_ = bodyA ? bodyA->GetMass() : 0;
  syncedMassB_ = bodyB ? bodyB->GetMass() : 0;
  // Bodies that would fail the full look are looked at again at every step.
  std::memcpy(syncedRef_, static_cast<const void*>(&connectedBody), sizeof connectedBody);
  // Lowering the noted count by one makes it differ from the live count, which forces StillSynced
  // into the full look.
  syncedBodies_ = Rigidbody2D::bodyEdits_;
  if (!ConnectionAsSynced() || !BodiesAsSynced()) --syncedBodies_;
  syncedBase_.Take(enableCollision, autoConfigureConnectedAnchor);
  // ownAt_ and ownLength_ give the byte range of the joint type's own settings within this object.
  // The copy is capped at the buffer's size.
  std::memcpy(syncedOwn_, reinterpret_cast<const char*>(this) + ownAt_,
              std::min<size_t>(ownLength_, sizeof syncedOwn_));
  // A run too long to note is never taken as unchanged.
  synced_ = ownLength_ <= sizeof syncedOwn_;
}

// ---- WheelJoint2D -------------------------------------------------------------------

b2Joint* WheelJoint2D::CreateJoint(b2World& world, const Frame& f) {
  b2WheelJointDef d;
  d.bodyA = f.bodyA;
  d.bodyB = f.bodyB;
  d.localAnchorA = ToB2(f.localAnchorA);
  d.localAnchorB = ToB2(f.localAnchorB);
  d.localAxisA = Axis(suspension.angle);
  d.collideConnected = f.collideConnected;
  return world.CreateJoint(&d);
}

// The axis is fixed when the joint is created, so the angle is part of the structure and changing
// it rebuilds the joint.
float WheelJoint2D::StructureAngle() const {
  return suspension.angle;
}

const CheckedFloat<WheelJoint2D> kWheel[] = {
    {"suspension.dampingRatio", [](WheelJoint2D& j) -> float& { return j.suspension.dampingRatio; },
     limits::kDampingRatio, 0.7f},
    {"suspension.frequency", [](WheelJoint2D& j) -> float& { return j.suspension.frequency; },
     limits::kFrequency, 2},
    {"suspension.angle", [](WheelJoint2D& j) -> float& { return j.suspension.angle; },
     limits::kAngle, 90},
    {"motor.motorSpeed", [](WheelJoint2D& j) -> float& { return j.motor.motorSpeed; },
     limits::kAngularSpeed, 0},
    {"motor.maxMotorTorque", [](WheelJoint2D& j) -> float& { return j.motor.maxMotorTorque; },
     limits::kMotorTorque, 10000},
};

void WheelJoint2D::KeepSettings() {
  Joint2D::KeepSettings();
  goodValues_.Keep(*this, kWheel);
}

// Runs at the end of each full sync but touches Box2D only when a listed value differs. A setting
// read below must also be in that list, or changes to it would go unnoticed.
void WheelJoint2D::ApplyRuntime() {
  auto* j = static_cast<b2WheelJoint*>(joint_);
  // The spring follows the bodies' masses.
  if (!RuntimeChanged({useMotor ? 1.0f : 0.0f, motor.motorSpeed, motor.maxMotorTorque,
                       suspension.frequency, suspension.dampingRatio, j->GetBodyA()->GetMass(),
                       j->GetBodyB()->GetMass()}))
    return;
  j->EnableMotor(useMotor);
  // The setting is in degrees per second and Box2D wants radians: 360 becomes about 6.28.
  j->SetMotorSpeed(Finite(motor.motorSpeed, 0) * kDeg2Rad);
  j->SetMaxMotorTorque(std::max(0.0f, Finite(motor.maxMotorTorque, 0)));
  float frequency = Finite(suspension.frequency, 0);
  if (frequency > 0) {
    float stiffness = 0, damping = 0;
    // Converts a frequency and damping ratio into spring constants for these masses. A body of
    // mass 1 on the ground body at frequency 2 gets a stiffness of (2 * pi * 2)^2, about 158; at a
    // damping ratio of 0.7 its damping is about 17.6.
    b2LinearStiffness(stiffness, damping, frequency,
                      std::max(0.0f, Finite(suspension.dampingRatio, 0)), j->GetBodyA(),
                      j->GetBodyB());
    j->SetStiffness(stiffness);
    j->SetDamping(damping);
    // Undoes the lock from the other branch when the frequency rises above zero again.
    j->EnableLimit(false);
  } else {
    j->SetStiffness(0);
    j->SetDamping(0);
    // No frequency means no spring: equal limits of 0 hold the wheel rigidly on its axis point,
    // where zero stiffness alone would let it slide freely.
    j->SetLimits(0, 0);
    j->EnableLimit(true);
  }
}

float WheelJoint2D::jointSpeed() const {
  return joint_ ? static_cast<b2WheelJoint*>(joint_)->GetJointAngularSpeed() * kRad2Deg : 0.0f;
}
float WheelJoint2D::jointTranslation() const {
  return joint_ ? static_cast<b2WheelJoint*>(joint_)->GetJointTranslation() : 0.0f;
}
float WheelJoint2D::jointLinearSpeed() const {
  return joint_ ? static_cast<b2WheelJoint*>(joint_)->GetJointLinearSpeed() : 0.0f;
}

// ---- HingeJoint2D -------------------------------------------------------------------

b2Joint* HingeJoint2D::CreateJoint(b2World& world, const Frame& f) {
  b2RevoluteJointDef d;
  d.bodyA = f.bodyA;
  d.bodyB = f.bodyB;
  d.localAnchorA = ToB2(f.localAnchorA);
  d.localAnchorB = ToB2(f.localAnchorB);
  // Hinge angles and limits are measured from this angle, not from the bodies' world rotation.
  d.referenceAngle = f.referenceAngle;
  d.collideConnected = f.collideConnected;
  return world.CreateJoint(&d);
}

const CheckedFloat<HingeJoint2D> kHinge[] = {
    {"motor.motorSpeed", [](HingeJoint2D& j) -> float& { return j.motor.motorSpeed; },
     limits::kAngularSpeed, 0},
    {"motor.maxMotorTorque", [](HingeJoint2D& j) -> float& { return j.motor.maxMotorTorque; },
     limits::kMotorTorque, 10000},
    {"limits.min", [](HingeJoint2D& j) -> float& { return j.limits.min; }, limits::kAngle, 0},
    {"limits.max", [](HingeJoint2D& j) -> float& { return j.limits.max; }, limits::kAngle, 359},
};

void HingeJoint2D::KeepSettings() {
  Joint2D::KeepSettings();
  goodValues_.Keep(*this, kHinge);
}

void HingeJoint2D::ApplyRuntime() {
  auto* j = static_cast<b2RevoluteJoint*>(joint_);
  if (!RuntimeChanged({useMotor ? 1.0f : 0.0f, motor.motorSpeed, motor.maxMotorTorque,
                       useLimits ? 1.0f : 0.0f, limits.min, limits.max}))
    return;
  j->EnableMotor(useMotor);
  j->SetMotorSpeed(Finite(motor.motorSpeed, 0) * kDeg2Rad);
  j->SetMaxMotorTorque(std::max(0.0f, Finite(motor.maxMotorTorque, 0)));
  // Box2D requires the lower limit not to exceed the upper, so swapped settings are put in order:
  // min 90 and max -90 become -90 to 90.
  float lo = Finite(limits.min, 0), hi = Finite(limits.max, 0);
  j->SetLimits(std::min(lo, hi) * kDeg2Rad, std::max(lo, hi) * kDeg2Rad);
  j->EnableLimit(useLimits);
}

float HingeJoint2D::jointAngle() const {
  return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * kRad2Deg : 0.0f;
}
float HingeJoint2D::jointSpeed() const {
  return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointSpeed() * kRad2Deg : 0.0f;
}

// ---- SliderJoint2D ------------------------------------------------------------------

b2Joint* SliderJoint2D::CreateJoint(b2World& world, const Frame& f) {
  b2PrismaticJointDef d;
  d.bodyA = f.bodyA;
  d.bodyB = f.bodyB;
  d.localAnchorA = ToB2(f.localAnchorA);
  d.localAnchorB = ToB2(f.localAnchorB);
  // The axis is in body A's frame and turns with it. A prismatic joint also holds the relative
  // rotation at the reference angle below.
  d.localAxisA = Axis(angle);
  d.referenceAngle = f.referenceAngle;
  d.collideConnected = f.collideConnected;
  return world.CreateJoint(&d);
}

float SliderJoint2D::StructureAngle() const {
  return angle;
}

const CheckedFloat<SliderJoint2D> kSlider[] = {
    {"angle", [](SliderJoint2D& j) -> float& { return j.angle; }, limits::kAngle, 0},
    {"motor.motorSpeed", [](SliderJoint2D& j) -> float& { return j.motor.motorSpeed; },
     limits::kSpeed, 0},
    {"motor.maxMotorTorque", [](SliderJoint2D& j) -> float& { return j.motor.maxMotorTorque; },
     limits::kMotorTorque, 10000},
    {"limits.min", [](SliderJoint2D& j) -> float& { return j.limits.min; }, limits::kPosition, 0},
    {"limits.max", [](SliderJoint2D& j) -> float& { return j.limits.max; }, limits::kPosition, 0},
};

void SliderJoint2D::KeepSettings() {
  Joint2D::KeepSettings();
  goodValues_.Keep(*this, kSlider);
}

void SliderJoint2D::ApplyRuntime() {
  auto* j = static_cast<b2PrismaticJoint*>(joint_);
  if (!RuntimeChanged({useMotor ? 1.0f : 0.0f, motor.motorSpeed, motor.maxMotorTorque,
                       useLimits ? 1.0f : 0.0f, limits.min, limits.max}))
    return;
  j->EnableMotor(useMotor);
  // The motor here is linear: the speed is passed on without a degree conversion, and
  // maxMotorTorque serves as a force.
  j->SetMotorSpeed(Finite(motor.motorSpeed, 0));
  j->SetMaxMotorForce(std::max(0.0f, Finite(motor.maxMotorTorque, 0)));
  float lo = Finite(limits.min, 0), hi = Finite(limits.max, 0);
  j->SetLimits(std::min(lo, hi), std::max(lo, hi));
  j->EnableLimit(useLimits);
}

float SliderJoint2D::jointTranslation() const {
  return joint_ ? static_cast<b2PrismaticJoint*>(joint_)->GetJointTranslation() : 0.0f;
}
float SliderJoint2D::jointSpeed() const {
  return joint_ ? static_cast<b2PrismaticJoint*>(joint_)->GetJointSpeed() : 0.0f;
}

// ---- DistanceJoint2D ----------------------------------------------------------------

b2Joint* DistanceJoint2D::CreateJoint(b2World& world, const Frame& f) {
  // The distance is measured at each build and stored in the setting, so a rebuild takes the
  // bodies' spacing at that moment over an earlier value.
  if (autoConfigureDistance) {
    b2Vec2 wa = f.bodyA->GetWorldPoint(ToB2(f.localAnchorA));
    b2Vec2 wb = f.bodyB->GetWorldPoint(ToB2(f.localAnchorB));
    distance = b2Distance(wa, wb);
  }
  float length = std::max(Finite(distance, 1), b2_linearSlop);
  b2DistanceJointDef d;
  d.bodyA = f.bodyA;
  d.bodyB = f.bodyB;
  d.localAnchorA = ToB2(f.localAnchorA);
  d.localAnchorB = ToB2(f.localAnchorB);
  d.length = length;
  // A rope has no lower bound and goes slack when the bodies approach; otherwise equal bounds make
  // a rigid rod.
  d.minLength = maxDistanceOnly ? 0.0f : length;
  d.maxLength = length;
  d.stiffness = 0;
  d.damping = 0;
  d.collideConnected = f.collideConnected;
  // Noting what the def already holds makes the ApplyRuntime call right after the build a no-op.
  appliedLength_ = length;
  appliedRope_ = maxDistanceOnly;
  return world.CreateJoint(&d);
}

const CheckedFloat<DistanceJoint2D> kDistance[] = {
    {"distance", [](DistanceJoint2D& j) -> float& { return j.distance; }, limits::kRadius, 1},
};

void DistanceJoint2D::KeepSettings() {
  Joint2D::KeepSettings();
  goodValues_.Keep(*this, kDistance);
}

void DistanceJoint2D::ApplyRuntime() {
  auto* j = static_cast<b2DistanceJoint*>(joint_);
  float length = std::max(Finite(distance, 1), b2_linearSlop);
  // The setters drop the joint's stored impulses, so only call them on change.
  if (length == appliedLength_ && maxDistanceOnly == appliedRope_) return;
  // Box2D keeps the minimum and maximum from passing each other, so the minimum is lowered first.
  // Going from 5 to 2, a maximum set while the minimum was still 5 would stay at 5.
  j->SetMinLength(b2_linearSlop);
  j->SetMaxLength(length);
  j->SetMinLength(maxDistanceOnly ? b2_linearSlop : length);
  j->SetLength(length);
  // The length setters do not wake bodies, so a sleeping pair would ignore the new length.
  j->GetBodyA()->SetAwake(true);
  j->GetBodyB()->SetAwake(true);
  appliedLength_ = length;
  appliedRope_ = maxDistanceOnly;
}

float DistanceJoint2D::currentDistance() const {
  return joint_ ? static_cast<b2DistanceJoint*>(joint_)->GetCurrentLength() : 0.0f;
}

// ---- Registration -------------------------------------------------------------------

TY_REGISTER_ABSTRACT(Joint2D) {
  // Only settings are registered. The joint pointer and the built and synced state are left out,
  // as SyncNow works them out again.
  t.Field("connectedBody", &Joint2D::connectedBody);
  t.Field("enableCollision", &Joint2D::enableCollision);
  t.Field("anchor", &Joint2D::anchor);
  t.Field("connectedAnchor", &Joint2D::connectedAnchor);
  t.Field("autoConfigureConnectedAnchor", &Joint2D::autoConfigureConnectedAnchor);
}

TY_REGISTER(WheelJoint2D) {
  t.Field("suspension", &WheelJoint2D::suspension);
  t.Field("useMotor", &WheelJoint2D::useMotor);
  t.Field("motor", &WheelJoint2D::motor);
}

TY_REGISTER(HingeJoint2D) {
  t.Field("useMotor", &HingeJoint2D::useMotor);
  t.Field("motor", &HingeJoint2D::motor);
  t.Field("useLimits", &HingeJoint2D::useLimits);
  t.Field("limits", &HingeJoint2D::limits);
}

TY_REGISTER(SliderJoint2D) {
  t.Field("angle", &SliderJoint2D::angle);
  t.Field("useMotor", &SliderJoint2D::useMotor);
  t.Field("motor", &SliderJoint2D::motor);
  t.Field("useLimits", &SliderJoint2D::useLimits);
  t.Field("limits", &SliderJoint2D::limits);
}

TY_REGISTER(DistanceJoint2D) {
  // The applied length and rope flag are not listed, because CreateJoint sets both at each build.
  t.Field("distance", &DistanceJoint2D::distance);
  t.Field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance);
  t.Field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

}  // namespace ty
