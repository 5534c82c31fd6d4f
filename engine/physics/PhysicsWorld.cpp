#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

namespace ty {

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) { world_->Step(dt, 8, 3); }

}  // namespace ty
