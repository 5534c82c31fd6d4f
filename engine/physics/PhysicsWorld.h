#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Math.h"

class b2World;
class b2Body;
class b2Contact;
class b2Fixture;
class b2Joint;

namespace ty {

class Rigidbody2D;
class Collider2D;
class Joint2D;

// The Box2D world behind the physics components, one per engine; it outlives
// every scene. Gravity is 9.81 units/s² down; one unit is about a metre.
//
// Game code never runs while Box2D is busy: contacts are recorded during the
// step and the contact and trigger callbacks run after it. Contacts that end
// outside a step (a collider or body disabled or destroyed while touching)
// report their exits at once.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step: bodies whose transform game code moved are teleported and
  // changed settings are applied, the world steps, dynamic and kinematic
  // bodies write their pose back into their transforms, then the contact and
  // trigger callbacks of the step run.
  void Step(float dt);
  // Runs inside Step just before Box2D steps, once the settings are applied:
  // the world exactly as it is stepped (the benchmarks copy and follow it).
  std::function<void(b2World&)> beforeWorldStep;
  // Runs inside Step just after Box2D steps, before any game code sees it.
  std::function<void(b2World&)> afterWorldStep;

  b2World& world() { return *world_; }
  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  int64_t stepCount() const;
  // The step being run (or the last one), for stays and enters.
  float lastStepLength() const;
  // A static body at the origin: the other side of joints connected to the world.
  b2Body* groundBody() const { return ground_; }
  // True while the callbacks of a step run.
  bool dispatching() const;
  bool IsTouching(const Collider2D* a, const Collider2D* b) const;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class Joint2D;
  struct State;
  struct Listener;

  void Add(Rigidbody2D* rb);
  void Add(Collider2D* c);
  void Add(Joint2D* j);
  void Remove(Rigidbody2D* rb);
  void Remove(Collider2D* c);
  void Remove(Joint2D* j);
  void RetryJoints();
  // Runs the recorded enters and exits unless a step or a dispatch is under way
  // (which then picks them up).
  void Flush();
  void RecordBegin(b2Contact* c);
  void RecordEnd(b2Contact* c);
  void FixtureGone(b2Fixture* f);
  void JointGone(b2Joint* j);
  void ProcessRecords();
  void DispatchStays();
  void WriteBackBodies();

  std::unique_ptr<b2World> world_;
  std::unique_ptr<State> state_;
  b2Body* ground_ = nullptr;
};

}  // namespace ty
