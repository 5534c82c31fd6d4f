#pragma once
#include <initializer_list>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsLimits.h"
#include "engine/physics/Snapshot.h"

class b2Body;
class b2Joint;
class b2World;

namespace ty {

class PhysicsWorld;
class Rigidbody2D;

// Motor speed (degrees per second for hinges and wheels, units per second for
// sliders) and the most torque (force, for sliders) it may use.
struct JointMotor2D {
  float motorSpeed = 0;
  float maxMotorTorque = 10000;
  bool operator==(const JointMotor2D&) const = default;
};

struct JointAngleLimits2D {
  float min = 0;  // degrees
  float max = 359;
  bool operator==(const JointAngleLimits2D&) const = default;
};

struct JointTranslationLimits2D {
  float min = 0;
  float max = 0;
  bool operator==(const JointTranslationLimits2D&) const = default;
};

// A spring along the wheel's axis. frequency 0 makes the axle rigid.
struct JointSuspension2D {
  float dampingRatio = 0.7f;
  float frequency = 2;  // Hz
  float angle = 90;     // axis direction in degrees, in the joint body's frame
  bool operator==(const JointSuspension2D&) const = default;
};

// A joint between the Rigidbody2D on this object (body A) and connectedBody
// (body B), or the world when connectedBody is empty. Anchors are in each
// object's local space (scaled with it); connected to the world,
// connectedAnchor is a world point. Joint values follow Box2D's sense: angles
// and translations are of body B relative to body A, and a motor turns or
// moves body B relative to body A (so a negative wheel speed rolls a car
// right when the wheel is the connected body).
//
// Motor, limit, suspension and distance settings take effect at the next
// physics step; a changed body, anchor, axis or collision switch rebuilds the
// joint. When the connected body is destroyed, the joint stays off until
// SetConnectedBody is called again. Connected to the body on its own object,
// the joint is free: nothing holds until it is connected to another body.
class Joint2D : public Component {
  TY_COMPONENT(Joint2D, Component)
 public:
  ~Joint2D() override;

  Rigidbody2D* attachedRigidbody() const;
  // Connects to another body (null: the world) and rebuilds the joint now.
  void SetConnectedBody(Rigidbody2D* body);
  b2Joint* joint() const { return joint_; }
  // Force and torque the joint applied in the last step.
  Vec2 reactionForce() const;
  float reactionTorque() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Awake() override;

  struct Frame {
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    Vec2 localAnchorA, localAnchorB;  // body frames
    float referenceAngle = 0;         // radians, B relative to A
    bool collideConnected = false;
  };

 protected:
  virtual b2Joint* CreateJoint(b2World& world, const Frame& frame) = 0;
  // A setting of the kind that needs a rebuild when it changes (an axis angle).
  virtual float StructureAngle() const { return 0; }
  // Pushes motor, limit and spring settings into the live joint.
  virtual void ApplyRuntime() {}
  // Puts settings outside Box2D's range back to their last good values
  // (see PhysicsLimits.h); overrides call the base first.
  virtual void KeepSettings();
  float fixedDt() const;
  // False when the live joint already has settings made from these values:
  // Box2D's setters do nothing for values it has, and they cost each step.
  bool RuntimeChanged(std::initializer_list<float> values);
  // Each kind names, once in its constructor, the run of its own fields from
  // `first` to `last` (at most 32 bytes) that StillSynced compares, as
  // bytes and inline.
  template <class A, class B>
  void SettingsBytes(const A& first, const B& last) {
    const char* self = reinterpret_cast<const char*>(this);
    ownAt_ = static_cast<uint16_t>(reinterpret_cast<const char*>(&first) - self);
    ownLength_ = static_cast<uint16_t>(reinterpret_cast<const char*>(&last) + sizeof(B) -
                                       reinterpret_cast<const char*>(&first));
  }

 private:
  friend class PhysicsWorld;
  void Sync();
  void SyncNow();
  // Sync for each joint of a step, with the look for nothing to do inline.
  static void SyncAll(const std::vector<Joint2D*>& joints);
  // Whether a Sync would find all as the last one left it: the same object
  // tree, bodies and masses, and every setting the same.
  bool StillSynced() const;
  bool BodiesAsSynced() const;
  bool ConnectionAsSynced() const;
  // Remembers what StillSynced compares, after a Sync that found a joint to
  // keep (or the joint free on its own body).
  void NoteSynced(Rigidbody2D* a, b2Body* bodyA, b2Body* bodyB);
  void DestroyJoint();
  void JointGone();
  void WorldGone();
  // The settings that need a rebuild when they change; checked every step.
  struct Structure {
    bool collide = false, autoAnchor = true;
    Vec2 anchor, connectedAnchor;  // connectedAnchor only when set by hand
    float angle = 0;
    bool operator==(const Structure&) const = default;
  };
  Structure CurrentStructure() const;
  void ReportError(const std::string& error);

  PhysicsWorld* world_ = nullptr;
  Rigidbody2D* builtA_ = nullptr;
  Rigidbody2D* builtB_ = nullptr;
  b2Body* builtBodyA_ = nullptr;
  b2Body* builtBodyB_ = nullptr;
  Structure builtStructure_;
  std::vector<float> appliedRuntime_;  // for the joint built last
  bool referenceValid_ = false;
  float referenceAngle_ = 0;
  Rigidbody2D* referenceA_ = nullptr;
  Rigidbody2D* referenceB_ = nullptr;
  float syncedMassA_ = 0, syncedMassB_ = 0;
  std::string lastError_;
  LastGood<Joint2D> good_;

  // The settings, then what the step's look reads, last: next to each
  // kind's own settings that follow.
 public:
  Ref<Rigidbody2D> connectedBody;
  bool enableCollision = false;
  Vec2 anchor;
  Vec2 connectedAnchor;
  bool autoConfigureConnectedAnchor = true;

 protected:
  b2Joint* joint_ = nullptr;

 private:
  // What StillSynced reads, next to the settings it compares, so that an
  // idle joint costs the fewest cache lines: the tree, bodies and settings
  // when Sync last kept the joint.
  bool synced_ = false;
  uint16_t ownAt_ = 0, ownLength_ = 0;
  uint64_t syncedStructure_ = 0;
  // Rigidbody2D::bodyEdits_ then: while it stands, both bodies (and their
  // masses) are as they were.
  uint64_t syncedBodies_ = 0;
  alignas(8) unsigned char syncedRef_[sizeof(Ref<Rigidbody2D>)] = {};  // connectedBody's bytes
  Rigidbody2D* syncedA_ = nullptr;
  Rigidbody2D* syncedB_ = nullptr;
  RunSnapshot<24> syncedBase_;
  alignas(8) unsigned char syncedOwn_[32] = {};
};

class WheelJoint2D : public Joint2D {
  TY_COMPONENT(WheelJoint2D, Joint2D)
 public:
  WheelJoint2D() { SettingsBytes(suspension, motor); }
  JointSuspension2D suspension;
  bool useMotor = false;
  JointMotor2D motor;

  float jointSpeed() const;        // deg/s of the wheel relative to the body
  float jointTranslation() const;  // along the suspension axis
  float jointLinearSpeed() const;

 protected:
  b2Joint* CreateJoint(b2World& world, const Frame& frame) override;
  float StructureAngle() const override;
  void ApplyRuntime() override;
  void KeepSettings() override;

 private:
  LastGood<WheelJoint2D> goodValues_;
};

class HingeJoint2D : public Joint2D {
  TY_COMPONENT(HingeJoint2D, Joint2D)
 public:
  HingeJoint2D() { SettingsBytes(useMotor, limits); }
  bool useMotor = false;
  JointMotor2D motor;
  bool useLimits = false;
  JointAngleLimits2D limits;

  float jointAngle() const;  // degrees, 0 where the joint was made
  float jointSpeed() const;  // deg/s

 protected:
  b2Joint* CreateJoint(b2World& world, const Frame& frame) override;
  void ApplyRuntime() override;
  void KeepSettings() override;

 private:
  LastGood<HingeJoint2D> goodValues_;
};

class SliderJoint2D : public Joint2D {
  TY_COMPONENT(SliderJoint2D, Joint2D)
 public:
  SliderJoint2D() { SettingsBytes(angle, limits); }
  float angle = 0;  // axis direction in degrees, in the joint body's frame
  bool useMotor = false;
  JointMotor2D motor;  // units/s; maxMotorTorque is the most force
  bool useLimits = false;
  JointTranslationLimits2D limits;

  float jointTranslation() const;
  float jointSpeed() const;

 protected:
  b2Joint* CreateJoint(b2World& world, const Frame& frame) override;
  float StructureAngle() const override;
  void ApplyRuntime() override;
  void KeepSettings() override;

 private:
  LastGood<SliderJoint2D> goodValues_;
};

// Keeps the anchors `distance` apart; with maxDistanceOnly it is a rope that
// may go slack but never gets longer.
//
// Unlike the other joints, connectedAnchor is not configured by default: it
// is a point of the connected body (its origin unless set).
class DistanceJoint2D : public Joint2D {
  TY_COMPONENT(DistanceJoint2D, Joint2D)
 public:
  DistanceJoint2D() {
    autoConfigureConnectedAnchor = false;
    SettingsBytes(distance, maxDistanceOnly);
  }
  float distance = 1;
  bool autoConfigureDistance = true;
  bool maxDistanceOnly = false;

  float currentDistance() const;

 protected:
  b2Joint* CreateJoint(b2World& world, const Frame& frame) override;
  void ApplyRuntime() override;
  void KeepSettings() override;

 private:
  float appliedLength_ = -1;
  bool appliedRope_ = false;
  LastGood<DistanceJoint2D> goodValues_;
};

}  // namespace ty

template <>
struct ty::StructFields<ty::JointMotor2D> {
  static constexpr bool kIsStruct = true;
  static void Apply(ty::JointMotor2D& m, auto&& fn) {
    fn("motorSpeed", m.motorSpeed);
    fn("maxMotorTorque", m.maxMotorTorque);
  }
};
template <>
struct ty::StructFields<ty::JointAngleLimits2D> {
  static constexpr bool kIsStruct = true;
  static void Apply(ty::JointAngleLimits2D& l, auto&& fn) {
    fn("min", l.min);
    fn("max", l.max);
  }
};
template <>
struct ty::StructFields<ty::JointTranslationLimits2D> {
  static constexpr bool kIsStruct = true;
  static void Apply(ty::JointTranslationLimits2D& l, auto&& fn) {
    fn("min", l.min);
    fn("max", l.max);
  }
};
template <>
struct ty::StructFields<ty::JointSuspension2D> {
  static constexpr bool kIsStruct = true;
  static void Apply(ty::JointSuspension2D& s, auto&& fn) {
    fn("dampingRatio", s.dampingRatio);
    fn("frequency", s.frequency);
    fn("angle", s.angle);
  }
};
