#pragma once
#include <memory>

#include "engine/core/Math.h"

class b2World;

namespace ty {

// The Box2D world behind the physics components. Gravity is 9.81 units/s² down.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  // One fixed step: transforms moved by game code are pushed to their bodies,
  // the world steps, bodies write back their transforms, and the contact and
  // trigger callbacks of the step run.
  void Step(float dt);
  b2World& world() { return *world_; }

 private:
  std::unique_ptr<b2World> world_;
};

}  // namespace ty
