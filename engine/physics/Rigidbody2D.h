#pragma once
#include <tuple>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsLimits.h"
#include "engine/physics/Snapshot.h"

class b2Body;

namespace ty {

class PhysicsWorld;
class Collider2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
enum class CollisionDetectionMode2D { Discrete, Continuous };

// A physics body. Its pose follows the object's transform: the body is made
// in Awake from the world pose, moving the transform from game code teleports
// it at the next physics step, and after each step dynamic and kinematic
// bodies write their pose back into the transform. Colliders on this object
// and on children without a nearer body become its shapes.
//
// The settings below may be changed at any time; they take effect at the next
// physics step. Angles are degrees, angular speeds degrees per second.
class Rigidbody2D : public Component {
  TY_COMPONENT(Rigidbody2D, Component)
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  // Above 0 it replaces the mass the colliders' densities give, keeping the
  // centre of mass; the rotational inertia scales with it.
  float mass = 0;
  float gravityScale = 1;
  float linearDrag = 0;
  float angularDrag = 0.05f;
  bool freezeRotation = false;
  // Off: the body takes no part in the simulation (no contacts, no motion).
  bool simulated = true;
  CollisionDetectionMode2D collisionDetectionMode = CollisionDetectionMode2D::Discrete;
  // True until a centre of mass is set: it then follows the colliders.
  bool autoCenterOfMass = true;

 private:
  // What the step's looks for nothing to do read, next to the settings they
  // compare, so that an idle body costs the fewest cache lines: the public
  // settings from bodyType to autoCenterOfMass as last applied, the pose
  // look's notes, then WriteBackIfMoved's.
  RunSnapshot<32> applied_;
  Vec2 customCenterOfMass_;
  Vec2 appliedCustomCenter_;
  GameObject* object_ = nullptr;  // gameObject(), kept for the pose look
  b2Body* body_ = nullptr;
  // Transform::EditCount() when it was read: unedited since, it reads the same.
  uint64_t poseEdits_ = 0;
  bool movePending_ = false, rotatePending_ = false;
  bool dying_ = false;
  // The body's pose at the last WriteBack and the transform's pose it gave.
  bool wrote_ = false;
  Vec2 wrotePosition_, wroteTransformPosition_;
  float wroteAngle_ = 0, wroteTransformRotation_ = 0;
  // The pose the transform showed when the body last wrote or read it.
  Vec2 lastPosition_;
  float lastRotation_ = 0;

 public:
  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool on);

  // Centre of mass in the body's local frame; setting it turns autoCenterOfMass off.
  Vec2 centerOfMass() const;
  void SetCenterOfMass(Vec2 local);
  Vec2 worldCenterOfMass() const;
  // The mass in effect (density-based or the override); 0 for static bodies.
  float bodyMass() const;
  float inertia() const;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  // The body's pose (the transform's until the body exists).
  Vec2 position() const;
  float rotation() const;

  // Kinematic: the velocity that reaches the target in the next step (kept
  // for that step only). Dynamic and static: the body is placed there at the
  // start of the next step.
  void MovePosition(Vec2 worldPosition);
  void MoveRotation(float worldDegrees);

  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  void WakeUp();
  void Sleep();
  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }

  // Velocity of the body at a world point.
  Vec2 GetPointVelocity(Vec2 worldPoint) const;

  // The colliders whose shapes are on this body.
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Engine internals.
  b2Body* body() const { return body_; }
  bool usable() const { return body_ && !dying_; }
  void RefreshMass();

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  friend class Joint2D;
  void CreateBody();
  void DestroyBody(bool reattachColliders);
  void ApplySettings();
  bool SettingsApplied() const;
  // The transform's pose, or the origin (with one error line) when it is
  // out of Box2D's range.
  Vec2 StartPosition();
  void PreStep(float dt);
  // PreStep for each body of a step, and WriteBackIfMoved for each body in
  // the order given that moves, with their looks for nothing to do inline.
  // PreStepAll lists the bodies that need a PostStep (only PreStep lends
  // velocities to restore).
  static void PreStepAll(const std::vector<Rigidbody2D*>& bodies, float dt,
                         std::vector<Rigidbody2D*>& restoring);
  static void WriteBackAll(const std::vector<std::pair<int, Rigidbody2D*>>& order);
  void PostStep();
  void WriteBack();
  // After a step: WriteBack, unless neither the body nor its transform
  // moved since the last one (which would write the same numbers again).
  void WriteBackIfMoved();
  void RememberPose();
  void WorldGone();

  // Counts every change to a body that colliders' and joints' looks depend
  // on: a Box2D body made or unmade, a Rigidbody2D being destroyed or freed,
  // a mass worked out again (Box2D's mass changes only through us). While it
  // stands they need not read the bodies.
  static void NoteBodyEdit() { ++bodyEdits_; }
  inline static uint64_t bodyEdits_ = 0;

  PhysicsWorld* world_ = nullptr;
  std::vector<Collider2D*> colliders_;
  Vec2 pendingVelocity_;
  float pendingAngularVelocity_ = 0;  // deg/s
  Vec2 moveTarget_;
  float rotateTarget_ = 0;
  bool restoreVelocity_ = false, restoreAngular_ = false;
  Vec2 savedVelocity_;
  float savedAngular_ = 0;
  LastGood<Rigidbody2D> good_;  // mass, gravity scale and drags
  float appliedMass_ = -1;
  bool appliedAutoCenter_ = true;
  Vec2 appliedCenter_;
};

}  // namespace ty

TY_ENUM_NAMES(ty::RigidbodyType2D, {ty::RigidbodyType2D::Dynamic, "Dynamic"},
              {ty::RigidbodyType2D::Kinematic, "Kinematic"},
              {ty::RigidbodyType2D::Static, "Static"});
TY_ENUM_NAMES(ty::CollisionDetectionMode2D, {ty::CollisionDetectionMode2D::Discrete, "Discrete"},
              {ty::CollisionDetectionMode2D::Continuous, "Continuous"});
TY_ENUM_NAMES(ty::ForceMode2D, {ty::ForceMode2D::Force, "Force"},
              {ty::ForceMode2D::Impulse, "Impulse"});
