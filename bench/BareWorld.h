#pragma once
// A bare Box2D world made from an engine's world as a scene built it: the
// same bodies, fixtures and joints created in the same order with the same
// settings (damping, sleeping, mass, motors, limits), so that both step the
// same work. Made before the first step, the two stay in step as long as the
// bare side is given the motor settings the game set at each step.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct MotorState {
  bool on = false;
  float speed = 0, limit = 0;  // limit: torque or force
};

class BareWorld {
 public:
  // False (with why) when the source holds a joint kind the copy cannot make.
  bool CopyFrom(b2World& src, std::string& why) {
    world_ = std::make_unique<b2World>(src.GetGravity());
    world_->SetAllowSleeping(src.GetAllowSleeping());
    world_->SetWarmStarting(src.GetWarmStarting());
    world_->SetContinuousPhysics(src.GetContinuousPhysics());
    world_->SetSubStepping(src.GetSubStepping());
    std::map<const b2Body*, b2Body*> bodyMap;
    std::vector<std::pair<b2Fixture*, b2Body*>> fixtures;
    for (b2Body* b : Reversed(src.GetBodyList())) {
      b2Body* copy = CopyBody(*b);
      bodyMap[b] = copy;
      bodies_.push_back({b, copy});
      for (b2Fixture* f : Reversed(b->GetFixtureList())) fixtures.push_back({f, copy});
    }
    // Fixtures in the order they were made, which the broad-phase proxy ids
    // of a fresh world keep: it decides the order contacts are found and
    // solved in. Fixtures without a proxy (disabled bodies) go last.
    auto proxyOf = [](const b2Fixture* f) {
      // The proxy record starts with the box that GetAABB hands out.
      if (!f->GetBody()->IsEnabled()) return INT32_MAX;
      return reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(0))->proxyId;
    };
    std::stable_sort(fixtures.begin(), fixtures.end(),
                     [&](auto& x, auto& y) { return proxyOf(x.first) < proxyOf(y.first); });
    for (auto& [f, to] : fixtures) CopyFixture(*f, *to);
    for (auto& [b, copy] : bodies_) MatchMass(*b, *copy);
    for (b2Joint* j : Reversed(src.GetJointList())) {
      b2Joint* copy = CopyJoint(*j, bodyMap[j->GetBodyA()], bodyMap[j->GetBodyB()]);
      if (!copy) {
        why = "joint kind " + std::to_string(j->GetType()) + " is not copied";
        return false;
      }
      joints_.push_back({j, copy});
    }
    return true;
  }

  b2World& world() { return *world_; }
  size_t bodyCount() const { return bodies_.size(); }
  size_t jointCount() const { return joints_.size(); }

  // The motor settings of every source joint now (after a step: what it used).
  std::vector<MotorState> ReadMotors() const {
    std::vector<MotorState> out;
    for (auto& [src, copy] : joints_) out.push_back(Motor(*src));
    return out;
  }
  void WriteMotors(const std::vector<MotorState>& m) {
    for (size_t i = 0; i < joints_.size() && i < m.size(); ++i) SetMotor(*joints_[i].second, m[i]);
  }
  void Step(float dt) { world_->Step(dt, 8, 3); }

  // The largest distance between a source body and its copy.
  float Drift() const {
    float worst = 0;
    for (auto& [src, copy] : bodies_) {
      b2Vec2 d = src->GetPosition() - copy->GetPosition();
      worst = std::max(worst, d.Length());
    }
    return worst;
  }

 private:
  template <class T>
  static std::vector<T*> Reversed(T* first) {
    std::vector<T*> out;
    for (T* p = first; p; p = p->GetNext()) out.push_back(p);
    std::reverse(out.begin(), out.end());
    return out;
  }

  b2Body* CopyBody(b2Body& b) {
    b2BodyDef d;
    d.type = b.GetType();
    d.position = b.GetPosition();
    d.angle = b.GetAngle();
    d.linearVelocity = b.GetLinearVelocity();
    d.angularVelocity = b.GetAngularVelocity();
    d.linearDamping = b.GetLinearDamping();
    d.angularDamping = b.GetAngularDamping();
    d.allowSleep = b.IsSleepingAllowed();
    d.awake = b.IsAwake();
    d.fixedRotation = b.IsFixedRotation();
    d.bullet = b.IsBullet();
    d.enabled = b.IsEnabled();
    d.gravityScale = b.GetGravityScale();
    return world_->CreateBody(&d);
  }

  // A mass or centre the game set goes on the copy too.
  static void MatchMass(const b2Body& b, b2Body& copy) {
    b2MassData want, got;
    b.GetMassData(&want);
    copy.GetMassData(&got);
    if (want.mass != got.mass || want.I != got.I || want.center != got.center)
      copy.SetMassData(&want);
  }

  static void CopyFixture(b2Fixture& f, b2Body& to) {
    b2FixtureDef d;
    d.friction = f.GetFriction();
    d.restitution = f.GetRestitution();
    d.restitutionThreshold = f.GetRestitutionThreshold();
    d.density = f.GetDensity();
    d.isSensor = f.IsSensor();
    d.filter = f.GetFilterData();
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2ChainShape chain;
    switch (f.GetType()) {
      case b2Shape::e_circle:
        circle = *static_cast<b2CircleShape*>(f.GetShape());
        d.shape = &circle;
        break;
      case b2Shape::e_polygon:
        polygon = *static_cast<b2PolygonShape*>(f.GetShape());
        d.shape = &polygon;
        break;
      case b2Shape::e_edge:
        edge = *static_cast<b2EdgeShape*>(f.GetShape());
        d.shape = &edge;
        break;
      case b2Shape::e_chain: {
        auto* c = static_cast<b2ChainShape*>(f.GetShape());
        chain.CreateChain(c->m_vertices, c->m_count, c->m_prevVertex, c->m_nextVertex);
        d.shape = &chain;
        break;
      }
      default:
        return;
    }
    to.CreateFixture(&d);
  }

  b2Joint* CopyJoint(b2Joint& j, b2Body* a, b2Body* b) {
    switch (j.GetType()) {
      case e_revoluteJoint:
        return Make<b2RevoluteJointDef, b2RevoluteJoint>(j, a, b, [](auto& s, auto& d) {
          d.referenceAngle = s.GetReferenceAngle();
          d.lowerAngle = s.GetLowerLimit();
          d.upperAngle = s.GetUpperLimit();
          d.maxMotorTorque = s.GetMaxMotorTorque();
          CopyLimitAndMotor(s, d);
        });
      case e_prismaticJoint:
        return Make<b2PrismaticJointDef, b2PrismaticJoint>(j, a, b, [](auto& s, auto& d) {
          d.localAxisA = s.GetLocalAxisA();
          d.referenceAngle = s.GetReferenceAngle();
          d.lowerTranslation = s.GetLowerLimit();
          d.upperTranslation = s.GetUpperLimit();
          d.maxMotorForce = s.GetMaxMotorForce();
          CopyLimitAndMotor(s, d);
        });
      case e_wheelJoint:
        return Make<b2WheelJointDef, b2WheelJoint>(j, a, b, [](auto& s, auto& d) {
          d.localAxisA = s.GetLocalAxisA();
          d.lowerTranslation = s.GetLowerLimit();
          d.upperTranslation = s.GetUpperLimit();
          d.maxMotorTorque = s.GetMaxMotorTorque();
          CopyLimitAndMotor(s, d);
          CopySpring(s, d);
        });
      case e_distanceJoint:
        return Make<b2DistanceJointDef, b2DistanceJoint>(j, a, b, [](auto& s, auto& d) {
          d.length = s.GetLength();
          d.minLength = s.GetMinLength();
          d.maxLength = s.GetMaxLength();
          CopySpring(s, d);
        });
      case e_weldJoint:
        return Make<b2WeldJointDef, b2WeldJoint>(j, a, b, [](auto& s, auto& d) {
          d.referenceAngle = s.GetReferenceAngle();
          CopySpring(s, d);
        });
      default:
        return nullptr;
    }
  }

  // What every joint kind copies alike: its bodies, anchors and collide
  // switch; fill copies the rest.
  template <class Def, class Joint, class Fill>
  b2Joint* Make(b2Joint& j, b2Body* a, b2Body* b, Fill&& fill) {
    auto& s = static_cast<Joint&>(j);
    Def d;
    d.bodyA = a;
    d.bodyB = b;
    d.collideConnected = j.GetCollideConnected();
    d.localAnchorA = s.GetLocalAnchorA();
    d.localAnchorB = s.GetLocalAnchorB();
    fill(s, d);
    return world_->CreateJoint(&d);
  }
  template <class Joint, class Def>
  static void CopyLimitAndMotor(Joint& s, Def& d) {
    d.enableLimit = s.IsLimitEnabled();
    d.enableMotor = s.IsMotorEnabled();
    d.motorSpeed = s.GetMotorSpeed();
  }
  template <class Joint, class Def>
  static void CopySpring(Joint& s, Def& d) {
    d.stiffness = s.GetStiffness();
    d.damping = s.GetDamping();
  }

  // The joints with motors, each as its own type.
  template <class Fn>
  static void OnMotorJoint(b2Joint& j, Fn&& fn) {
    switch (j.GetType()) {
      case e_revoluteJoint:
        fn(static_cast<b2RevoluteJoint&>(j));
        break;
      case e_prismaticJoint:
        fn(static_cast<b2PrismaticJoint&>(j));
        break;
      case e_wheelJoint:
        fn(static_cast<b2WheelJoint&>(j));
        break;
      default:
        break;
    }
  }
  // A slider's motor is limited by force, the others' by torque.
  static float Limit(b2PrismaticJoint& j) { return j.GetMaxMotorForce(); }
  template <class J>
  static float Limit(J& j) {
    return j.GetMaxMotorTorque();
  }
  static void SetLimit(b2PrismaticJoint& j, float v) { j.SetMaxMotorForce(v); }
  template <class J>
  static void SetLimit(J& j, float v) {
    j.SetMaxMotorTorque(v);
  }

  static MotorState Motor(b2Joint& j) {
    MotorState m;
    OnMotorJoint(j, [&m](auto& s) { m = {s.IsMotorEnabled(), s.GetMotorSpeed(), Limit(s)}; });
    return m;
  }

  static void SetMotor(b2Joint& j, const MotorState& m) {
    OnMotorJoint(j, [&m](auto& s) {
      s.EnableMotor(m.on);
      s.SetMotorSpeed(m.speed);
      SetLimit(s, m.limit);
    });
  }

  std::unique_ptr<b2World> world_;
  std::vector<std::pair<b2Body*, b2Body*>> bodies_;
  std::vector<std::pair<b2Joint*, b2Joint*>> joints_;
};

}  // namespace bench
