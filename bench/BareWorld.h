#pragma once
// A bare Box2D world that follows an engine's world step for step: made from
// it at its first step (the same bodies, fixtures and joints created in the
// same order with the same settings), then given, before each of its steps,
// exactly what the game set in Box2D between the game's steps. What the game
// set is what differs between the game's world just after a step and just
// before the next one: bodies, fixtures and joints made or destroyed, poses,
// velocities, forces, types, masses, damping, sleep, materials, shapes,
// layers, motors, limits and springs. Only what changed is handed over, so
// anything else that parts the two worlds shows as drift.
//
// The copy filters contacts by the colliders' layers as the game does (a
// contact filter over a table of each fixture's layer and excluded layers)
// and is otherwise a plain b2World stepped with the game's settings.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Collider2D.h"

namespace bench {

namespace bare {

// Box2D keeps sleep time, accumulated forces and the sweep private; the
// copy must read and write them to follow the game exactly. An explicit
// instantiation may name private members, which gives pointers to them.
template <class Tag, typename Tag::type Member>
struct Open {
  friend typename Tag::type Get(Tag) { return Member; }
};
struct SleepTime {
  using type = float b2Body::*;
  friend type Get(SleepTime);
};
struct Force {
  using type = b2Vec2 b2Body::*;
  friend type Get(Force);
};
struct Torque {
  using type = float b2Body::*;
  friend type Get(Torque);
};
struct Sweep {
  using type = b2Sweep b2Body::*;
  friend type Get(Sweep);
};
struct Xf {
  using type = b2Transform b2Body::*;
  friend type Get(Xf);
};
template struct Open<SleepTime, &b2Body::m_sleepTime>;
template struct Open<Force, &b2Body::m_force>;
template struct Open<Torque, &b2Body::m_torque>;
template struct Open<Sweep, &b2Body::m_sweep>;
template struct Open<Xf, &b2Body::m_xf>;

inline bool Same(b2Vec2 a, b2Vec2 b) {
  return a.x == b.x && a.y == b.y;
}
inline bool Same(const b2Transform& a, const b2Transform& b) {
  return Same(a.p, b.p) && a.q.s == b.q.s && a.q.c == b.q.c;
}
inline bool Same(const b2Sweep& a, const b2Sweep& b) {
  return Same(a.localCenter, b.localCenter) && Same(a.c0, b.c0) && Same(a.c, b.c) && a.a0 == b.a0 &&
         a.a == b.a && a.alpha0 == b.alpha0;
}

// A body's settings and motion as the game's world holds them.
struct BodyState {
  b2BodyType type = b2_staticBody;
  bool enabled = true, fixedRotation = false, bullet = false, allowSleep = true, awake = true;
  b2MassData mass{};
  float linearDamping = 0, angularDamping = 0, gravityScale = 1;
  b2Transform xf;
  b2Sweep sweep{};
  b2Vec2 v{0, 0};
  float w = 0;
  b2Vec2 force{0, 0};
  float torque = 0, sleepTime = 0;

  static BodyState Of(b2Body& b) {
    BodyState s;
    s.type = b.GetType();
    s.enabled = b.IsEnabled();
    s.fixedRotation = b.IsFixedRotation();
    s.bullet = b.IsBullet();
    s.allowSleep = b.IsSleepingAllowed();
    s.awake = b.IsAwake();
    b.GetMassData(&s.mass);
    s.linearDamping = b.GetLinearDamping();
    s.angularDamping = b.GetAngularDamping();
    s.gravityScale = b.GetGravityScale();
    s.xf = b.*Get(Xf{});
    s.sweep = b.*Get(Sweep{});
    s.v = b.GetLinearVelocity();
    s.w = b.GetAngularVelocity();
    s.force = b.*Get(Force{});
    s.torque = b.*Get(Torque{});
    s.sleepTime = b.*Get(SleepTime{});
    return s;
  }
  bool SameMass(const BodyState& o) const {
    return mass.mass == o.mass.mass && mass.I == o.mass.I && Same(mass.center, o.mass.center);
  }
};

// The shape as numbers, to tell when the game reshaped a fixture in place.
inline std::vector<float> ShapeNumbers(const b2Shape& s) {
  std::vector<float> out{static_cast<float>(s.GetType()), s.m_radius};
  auto put = [&out](b2Vec2 v) { out.insert(out.end(), {v.x, v.y}); };
  switch (s.GetType()) {
    case b2Shape::e_circle:
      put(static_cast<const b2CircleShape&>(s).m_p);
      break;
    case b2Shape::e_polygon: {
      auto& p = static_cast<const b2PolygonShape&>(s);
      put(p.m_centroid);
      for (int32 i = 0; i < p.m_count; ++i) {
        put(p.m_vertices[i]);
        put(p.m_normals[i]);
      }
      break;
    }
    case b2Shape::e_edge: {
      auto& e = static_cast<const b2EdgeShape&>(s);
      for (b2Vec2 v : {e.m_vertex0, e.m_vertex1, e.m_vertex2, e.m_vertex3}) put(v);
      out.push_back(e.m_oneSided ? 1.0f : 0.0f);
      break;
    }
    default:  // chains are never reshaped in place
      break;
  }
  return out;
}

// Whether two fixtures may touch by their colliders' layers.
struct Layers {
  int layer = 0, exclude = 0;
  static Layers Of(b2Fixture& f) {
    auto* c = reinterpret_cast<const ty::Collider2D*>(f.GetUserData().pointer);
    if (!c || !c->gameObject()) return {};
    return {c->gameObject()->layer, c->excludeLayers};
  }
  bool operator==(const Layers&) const = default;
};

struct FixtureState {
  float friction = 0, restitution = 0, threshold = 0, density = 0;
  bool sensor = false;
  b2Filter filter;
  Layers layers;
  std::vector<float> shape;

  static FixtureState Of(b2Fixture& f) {
    FixtureState s;
    s.friction = f.GetFriction();
    s.restitution = f.GetRestitution();
    s.threshold = f.GetRestitutionThreshold();
    s.density = f.GetDensity();
    s.sensor = f.IsSensor();
    s.filter = f.GetFilterData();
    s.layers = Layers::Of(f);
    s.shape = ShapeNumbers(*f.GetShape());
    return s;
  }
  bool SameFilter(const FixtureState& o) const {
    return filter.categoryBits == o.filter.categoryBits && filter.maskBits == o.filter.maskBits &&
           filter.groupIndex == o.filter.groupIndex;
  }
};

// A fixture as it is made: its def with a copy of its shape.
struct FixtureMake {
  b2FixtureDef def;
  std::shared_ptr<b2Shape> shape;
  Layers layers;

  static FixtureMake Of(b2Fixture& f) {
    FixtureMake m;
    m.def.friction = f.GetFriction();
    m.def.restitution = f.GetRestitution();
    m.def.restitutionThreshold = f.GetRestitutionThreshold();
    m.def.density = f.GetDensity();
    m.def.isSensor = f.IsSensor();
    m.def.filter = f.GetFilterData();
    m.layers = Layers::Of(f);
    switch (f.GetType()) {
      case b2Shape::e_circle:
        m.shape = std::make_shared<b2CircleShape>(*static_cast<b2CircleShape*>(f.GetShape()));
        break;
      case b2Shape::e_polygon:
        m.shape = std::make_shared<b2PolygonShape>(*static_cast<b2PolygonShape*>(f.GetShape()));
        break;
      case b2Shape::e_edge:
        m.shape = std::make_shared<b2EdgeShape>(*static_cast<b2EdgeShape*>(f.GetShape()));
        break;
      case b2Shape::e_chain: {
        auto* c = static_cast<b2ChainShape*>(f.GetShape());
        auto chain = std::make_shared<b2ChainShape>();
        chain->CreateChain(c->m_vertices, c->m_count, c->m_prevVertex, c->m_nextVertex);
        m.shape = chain;
        break;
      }
      default:
        break;
    }
    m.def.shape = m.shape.get();
    return m;
  }
};

// The motor, limit and spring settings of a joint, in one list per kind.
inline std::vector<float> JointNumbers(b2Joint& j) {
  switch (j.GetType()) {
    case e_revoluteJoint: {
      auto& r = static_cast<b2RevoluteJoint&>(j);
      return {float(r.IsMotorEnabled()), r.GetMotorSpeed(), r.GetMaxMotorTorque(),
              float(r.IsLimitEnabled()), r.GetLowerLimit(), r.GetUpperLimit()};
    }
    case e_prismaticJoint: {
      auto& p = static_cast<b2PrismaticJoint&>(j);
      return {float(p.IsMotorEnabled()), p.GetMotorSpeed(), p.GetMaxMotorForce(),
              float(p.IsLimitEnabled()), p.GetLowerLimit(), p.GetUpperLimit()};
    }
    case e_wheelJoint: {
      auto& w = static_cast<b2WheelJoint&>(j);
      return {float(w.IsMotorEnabled()), w.GetMotorSpeed(), w.GetMaxMotorTorque(),
              float(w.IsLimitEnabled()), w.GetLowerLimit(), w.GetUpperLimit(),
              w.GetStiffness(),          w.GetDamping()};
    }
    case e_distanceJoint: {
      auto& d = static_cast<b2DistanceJoint&>(j);
      return {d.GetLength(), d.GetMinLength(), d.GetMaxLength(), d.GetStiffness(), d.GetDamping()};
    }
    case e_weldJoint: {
      auto& w = static_cast<b2WeldJoint&>(j);
      return {w.GetStiffness(), w.GetDamping()};
    }
    default:
      return {};
  }
}

// Puts the numbers of JointNumbers on a joint of the same kind, through the
// setters the game uses (they wake the bodies and drop stored impulses on
// change, as they did in the game's world).
inline void SetJointNumbers(b2Joint& j, const std::vector<float>& n) {
  switch (j.GetType()) {
    case e_revoluteJoint: {
      auto& r = static_cast<b2RevoluteJoint&>(j);
      r.EnableMotor(n[0] != 0);
      r.SetMotorSpeed(n[1]);
      r.SetMaxMotorTorque(n[2]);
      r.SetLimits(n[4], n[5]);
      r.EnableLimit(n[3] != 0);
      break;
    }
    case e_prismaticJoint: {
      auto& p = static_cast<b2PrismaticJoint&>(j);
      p.EnableMotor(n[0] != 0);
      p.SetMotorSpeed(n[1]);
      p.SetMaxMotorForce(n[2]);
      p.SetLimits(n[4], n[5]);
      p.EnableLimit(n[3] != 0);
      break;
    }
    case e_wheelJoint: {
      auto& w = static_cast<b2WheelJoint&>(j);
      w.EnableMotor(n[0] != 0);
      w.SetMotorSpeed(n[1]);
      w.SetMaxMotorTorque(n[2]);
      w.SetStiffness(n[6]);
      w.SetDamping(n[7]);
      w.SetLimits(n[4], n[5]);
      w.EnableLimit(n[3] != 0);
      break;
    }
    case e_distanceJoint: {
      auto& d = static_cast<b2DistanceJoint&>(j);
      d.SetMinLength(b2_linearSlop);
      d.SetMaxLength(n[2]);
      d.SetMinLength(n[1]);
      d.SetLength(n[0]);
      d.SetStiffness(n[3]);
      d.SetDamping(n[4]);
      break;
    }
    case e_weldJoint: {
      auto& w = static_cast<b2WeldJoint&>(j);
      w.SetStiffness(n[0]);
      w.SetDamping(n[1]);
      break;
    }
    default:
      break;
  }
}

// What the game's joints are made of, to make the same joint in the copy.
struct JointMake {
  b2JointType type = e_unknownJoint;
  int bodyA = -1, bodyB = -1;  // body slots
  bool collide = false;
  b2Vec2 anchorA{0, 0}, anchorB{0, 0}, axis{1, 0};
  float referenceAngle = 0, length = 1;
  std::vector<float> numbers;
};

// The objects on one side of a list compared with the list as it was: the
// list puts new objects first, so the old ones still there are its tail.
template <class T>
void ListChanges(const std::vector<T*>& before, const std::vector<T*>& now, std::vector<T*>& gone,
                 std::vector<T*>& made) {
  size_t i = before.size(), j = now.size();
  while (i > 0 && j > 0) {
    if (before[i - 1] == now[j - 1]) {
      --j;
    } else {
      gone.push_back(before[i - 1]);
    }
    --i;
  }
  while (i > 0) gone.push_back(before[--i]);
  // In the order they were made: the oldest is last in the list.
  while (j > 0) made.push_back(now[--j]);
}

template <class T, class Next>
std::vector<T*> ListOf(T* first, Next next) {
  std::vector<T*> out;
  for (T* p = first; p; p = next(p)) out.push_back(p);
  return out;
}

}  // namespace bare

class BareWorld : b2ContactFilter {
 public:
  BareWorld() = default;
  BareWorld(const BareWorld&) = delete;
  BareWorld& operator=(const BareWorld&) = delete;

  // Just before the game's world steps: the first time the copy is made
  // from it; after that what the game set since its last step is noted, to
  // be handed to the copy before its own step of the same number. False
  // (with why) when the game's world holds something the copy cannot make.
  bool NoteStep(b2World& src, std::string& why) {
    if (!world_) {
      world_ = std::make_unique<b2World>(src.GetGravity());
      world_->SetAllowSleeping(src.GetAllowSleeping());
      world_->SetWarmStarting(src.GetWarmStarting());
      world_->SetContinuousPhysics(src.GetContinuousPhysics());
      world_->SetSubStepping(src.GetSubStepping());
      world_->SetContactFilter(this);
      gravity_ = src.GetGravity();
      // The copy is made now; its first step then has nothing to apply.
      const bool ok = NoteChanges(src, why);
      for (auto& change : pending_.back()) change();
      pending_.back().clear();
      return ok;
    }
    return NoteChanges(src, why);
  }

  // Just after the game's world stepped: what Box2D left, to tell the game's
  // own changes from it at the next step.
  void NoteStepped(b2World& src) {
    gravity_ = src.GetGravity();
    for (auto& [body, slot] : bodySlot_) {
      bodies_[slot].state = bare::BodyState::Of(*body);
      for (b2Fixture* f : bodies_[slot].fixtures)
        fixtures_[fixtureSlot_[f]].state = bare::FixtureState::Of(*f);
    }
    for (auto& [joint, slot] : jointSlot_) joints_[slot].numbers = bare::JointNumbers(*joint);
  }

  // Hands the copy what the game set before the step it is about to take.
  void ApplyNext() {
    if (next_ >= pending_.size()) return;
    for (auto& change : pending_[next_]) change();
    pending_[next_].clear();
    if (++next_ == pending_.size()) {
      pending_.clear();
      next_ = 0;
    }
  }
  void Step(float dt) { world_->Step(dt, 8, 3); }

  b2World& world() { return *world_; }
  size_t bodyCount() const { return bodySlot_.size(); }
  size_t jointCount() const { return jointSlot_.size(); }

  // The largest distance between a game body and its copy (both at the
  // same step).
  float Drift() const {
    float worst = 0;
    for (auto& [body, slot] : bodySlot_) {
      const b2Body* copy = bodies_[slot].copy;
      if (!copy) continue;
      worst = std::max(worst, (body->GetPosition() - copy->GetPosition()).Length());
    }
    return worst;
  }

 private:
  using Change = std::function<void()>;
  struct BodySlot {
    b2Body* copy = nullptr;
    bare::BodyState state;             // the game's, after its last step
    std::vector<b2Fixture*> fixtures;  // the game's, as its list holds them
  };
  struct FixtureSlot {
    b2Fixture* copy = nullptr;
    int body = -1;
    bare::FixtureState state;
  };
  struct JointSlot {
    b2Joint* copy = nullptr;
    std::vector<float> numbers;
  };

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    const bare::Layers& la = layers_[a->GetUserData().pointer];
    const bare::Layers& lb = layers_[b->GetUserData().pointer];
    if (!ty::Collider2D::LayersMeet(la.layer, la.exclude, lb.layer, lb.exclude)) return false;
    return b2ContactFilter::ShouldCollide(a, b);
  }

  bool NoteChanges(b2World& src, std::string& why) {
    std::vector<Change>& out = pending_.emplace_back();
    if (!bare::Same(src.GetGravity(), gravity_)) {
      b2Vec2 g = src.GetGravity();
      out.push_back([this, g] { world_->SetGravity(g); });
    }
    // Joints that went, then fixtures and bodies that went.
    auto jointsNow = bare::ListOf(src.GetJointList(), [](b2Joint* j) { return j->GetNext(); });
    std::vector<b2Joint*> jointsGone, jointsMade;
    bare::ListChanges(jointOrder_, jointsNow, jointsGone, jointsMade);
    for (b2Joint* j : jointsGone) {
      const int slot = jointSlot_[j];
      jointSlot_.erase(j);
      out.push_back([this, slot] {
        if (joints_[slot].copy) world_->DestroyJoint(joints_[slot].copy);
        joints_[slot].copy = nullptr;
      });
    }
    jointOrder_ = std::move(jointsNow);

    auto bodiesNow = bare::ListOf(src.GetBodyList(), [](b2Body* b) { return b->GetNext(); });
    std::vector<b2Body*> bodiesGone, bodiesMade;
    bare::ListChanges(bodyOrder_, bodiesNow, bodiesGone, bodiesMade);
    // The bodies that stay, in the order they were made.
    std::vector<b2Body*> staying;
    for (auto it = bodiesNow.rbegin(); it != bodiesNow.rend(); ++it)
      if (bodySlot_.count(*it) &&
          std::find(bodiesGone.begin(), bodiesGone.end(), *it) == bodiesGone.end())
        staying.push_back(*it);
    for (b2Body* b : bodiesGone) {
      const int slot = bodySlot_[b];
      bodySlot_.erase(b);
      for (b2Fixture* f : bodies_[slot].fixtures) fixtureSlot_.erase(f);
      out.push_back([this, slot] {
        if (bodies_[slot].copy) world_->DestroyBody(bodies_[slot].copy);
        bodies_[slot].copy = nullptr;
      });
    }
    bodyOrder_ = std::move(bodiesNow);

    // Fixtures that went from bodies that stay; the ones made, anywhere.
    std::vector<b2Fixture*> fixturesMade;
    for (b2Body* body : staying) {
      const int slot = bodySlot_[body];
      auto now = bare::ListOf(body->GetFixtureList(), [](b2Fixture* f) { return f->GetNext(); });
      std::vector<b2Fixture*> gone, made;
      bare::ListChanges(bodies_[slot].fixtures, now, gone, made);
      for (b2Fixture* f : gone) {
        const int fs = fixtureSlot_[f];
        fixtureSlot_.erase(f);
        out.push_back([this, fs, slot] {
          if (fixtures_[fs].copy && bodies_[slot].copy)
            bodies_[slot].copy->DestroyFixture(fixtures_[fs].copy);
          fixtures_[fs].copy = nullptr;
        });
      }
      fixturesMade.insert(fixturesMade.end(), made.begin(), made.end());
      bodies_[slot].fixtures = std::move(now);
    }

    // New bodies in the order they were made.
    for (b2Body* b : bodiesMade) {
      const int slot = static_cast<int>(bodies_.size());
      bodies_.emplace_back();
      bodySlot_[b] = slot;
      auto fixtures = bare::ListOf(b->GetFixtureList(), [](b2Fixture* f) { return f->GetNext(); });
      fixturesMade.insert(fixturesMade.end(), fixtures.rbegin(), fixtures.rend());
      bodies_[slot].fixtures = std::move(fixtures);
      b2BodyDef d;
      d.type = b->GetType();
      d.position = b->GetPosition();
      d.angle = b->GetAngle();
      d.linearDamping = b->GetLinearDamping();
      d.angularDamping = b->GetAngularDamping();
      d.allowSleep = b->IsSleepingAllowed();
      d.awake = b->IsAwake();
      d.fixedRotation = b->IsFixedRotation();
      d.bullet = b->IsBullet();
      d.enabled = b->IsEnabled();
      d.gravityScale = b->GetGravityScale();
      out.push_back([this, slot, d] { bodies_[slot].copy = world_->CreateBody(&d); });
    }
    // New fixtures in the order they were made, which the broad-phase proxy
    // ids keep: it decides the order contacts are found and solved in.
    // Fixtures without a proxy (disabled bodies) go last.
    auto proxyOf = [](const b2Fixture* f) {
      if (!f->GetBody()->IsEnabled()) return INT32_MAX;
      // The proxy record starts with the box that GetAABB hands out.
      return reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(0))->proxyId;
    };
    std::stable_sort(fixturesMade.begin(), fixturesMade.end(),
                     [&](auto* x, auto* y) { return proxyOf(x) < proxyOf(y); });
    for (b2Fixture* f : fixturesMade) {
      const int slot = static_cast<int>(fixtures_.size());
      const int body = bodySlot_[f->GetBody()];
      fixtures_.push_back({nullptr, body, bare::FixtureState::Of(*f)});
      fixtureSlot_[f] = slot;
      bare::FixtureMake make = bare::FixtureMake::Of(*f);
      if (!make.shape) {
        why = "shape kind " + std::to_string(f->GetType()) + " is not copied";
        return false;
      }
      out.push_back([this, slot, body, make]() mutable {
        if (layers_.size() <= static_cast<size_t>(slot)) layers_.resize(slot + 1);
        layers_[slot] = make.layers;
        make.def.userData.pointer = static_cast<uintptr_t>(slot);
        fixtures_[slot].copy = bodies_[body].copy->CreateFixture(&make.def);
      });
    }

    // New bodies take the game's mass and motion as they are now.
    for (b2Body* b : bodiesMade) {
      const int slot = bodySlot_[b];
      bare::BodyState now = bare::BodyState::Of(*b);
      out.push_back([this, slot, now] {
        b2Body& c = *bodies_[slot].copy;
        b2MassData got;
        c.GetMassData(&got);
        if (got.mass != now.mass.mass || got.I != now.mass.I ||
            !bare::Same(got.center, now.mass.center))
          c.SetMassData(&now.mass);
        Motion(c, now);
      });
      bodies_[slot].state = now;
    }

    // Bodies and fixtures that stayed: what the game changed on them.
    for (b2Body* b : staying) NoteBody(*b, bodySlot_[b], out);

    // Joints made, then the joints' settings the game changed.
    for (b2Joint* j : jointsMade) {
      bare::JointMake make;
      if (!DescribeJoint(*j, make)) {
        why = "joint kind " + std::to_string(j->GetType()) + " is not copied";
        return false;
      }
      const int slot = static_cast<int>(joints_.size());
      joints_.push_back({nullptr, make.numbers});
      jointSlot_[j] = slot;
      out.push_back([this, slot, make] { joints_[slot].copy = MakeJoint(make); });
    }
    for (auto it = jointOrder_.rbegin(); it != jointOrder_.rend(); ++it) {
      const int slot = jointSlot_[*it];
      std::vector<float> now = bare::JointNumbers(**it);
      if (now == joints_[slot].numbers) continue;
      joints_[slot].numbers = now;
      out.push_back([this, slot, now] {
        if (joints_[slot].copy) bare::SetJointNumbers(*joints_[slot].copy, now);
      });
    }
    // Motion and sleep go last: the joint setters above wake bodies.
    out.insert(out.end(), std::make_move_iterator(late_.begin()),
               std::make_move_iterator(late_.end()));
    late_.clear();
    return true;
  }

  // The body's settings with side effects go through Box2D's setters as the
  // game's did; its motion and sleep are then set to the game's exactly.
  void NoteBody(b2Body& b, int slot, std::vector<Change>& out) {
    const bare::BodyState was = bodies_[slot].state;
    const bare::BodyState now = bare::BodyState::Of(b);
    bodies_[slot].state = now;
    bool reshaped = false;
    for (b2Fixture* f : bodies_[slot].fixtures) {
      const int fs = fixtureSlot_[f];
      const bare::FixtureState fwas = fixtures_[fs].state;
      const bare::FixtureState fnow = bare::FixtureState::Of(*f);
      fixtures_[fs].state = fnow;
      const bool material = fwas.friction != fnow.friction ||
                            fwas.restitution != fnow.restitution ||
                            fwas.threshold != fnow.threshold || fwas.density != fnow.density;
      const bool filter = !fwas.SameFilter(fnow) || !(fwas.layers == fnow.layers);
      const bool sensor = fwas.sensor != fnow.sensor;
      const bool shape = fwas.shape != fnow.shape;
      reshaped |= shape;
      if (!material && !filter && !sensor && !shape) continue;
      bare::FixtureMake make = bare::FixtureMake::Of(*f);
      out.push_back([this, fs, fnow, material, filter, sensor, shape, make] {
        b2Fixture* c = fixtures_[fs].copy;
        if (!c) return;
        if (material) {
          c->SetFriction(fnow.friction);
          c->SetRestitution(fnow.restitution);
          c->SetRestitutionThreshold(fnow.threshold);
          c->SetDensity(fnow.density);
          // Touching contacts mixed the old values when they began.
          for (b2ContactEdge* e = c->GetBody()->GetContactList(); e; e = e->next)
            if (e->contact->GetFixtureA() == c || e->contact->GetFixtureB() == c) {
              e->contact->ResetFriction();
              e->contact->ResetRestitution();
              e->contact->ResetRestitutionThreshold();
            }
        }
        if (sensor) c->SetSensor(fnow.sensor);
        if (filter) {
          layers_[fs] = fnow.layers;
          c->SetFilterData(fnow.filter);  // refilters
        }
        if (shape) ty::CopyShapeOver(*make.shape, *c->GetShape());
      });
    }
    const bool settings = was.type != now.type || was.enabled != now.enabled ||
                          was.fixedRotation != now.fixedRotation || was.bullet != now.bullet ||
                          was.allowSleep != now.allowSleep || !now.SameMass(was) ||
                          was.linearDamping != now.linearDamping ||
                          was.angularDamping != now.angularDamping ||
                          was.gravityScale != now.gravityScale;
    const bool placed = !bare::Same(was.xf, now.xf) || !bare::Same(was.sweep, now.sweep);
    if (settings || placed || reshaped) {
      out.push_back([this, slot, was, now, placed, reshaped] {
        b2Body& c = *bodies_[slot].copy;
        if (was.type != now.type) c.SetType(now.type);
        if (was.enabled != now.enabled) c.SetEnabled(now.enabled);
        if (was.fixedRotation != now.fixedRotation) c.SetFixedRotation(now.fixedRotation);
        if (was.bullet != now.bullet) c.SetBullet(now.bullet);
        if (was.allowSleep != now.allowSleep) c.SetSleepingAllowed(now.allowSleep);
        if (!now.SameMass(was)) c.SetMassData(&now.mass);
        c.SetLinearDamping(now.linearDamping);
        c.SetAngularDamping(now.angularDamping);
        c.SetGravityScale(now.gravityScale);
        // A teleport or reshape refreshes the fixtures' broad-phase boxes.
        if (placed || reshaped) c.SetTransform(now.xf.p, now.sweep.a);
      });
    }
    auto moved = [](const bare::BodyState& a, const bare::BodyState& b) {
      return !bare::Same(a.xf, b.xf) || !bare::Same(a.sweep, b.sweep) || !bare::Same(a.v, b.v) ||
             a.w != b.w || !bare::Same(a.force, b.force) || a.torque != b.torque ||
             a.sleepTime != b.sleepTime || a.awake != b.awake;
    };
    if (settings || moved(was, now) || reshaped)
      late_.push_back([this, slot, was, now] { Motion(*bodies_[slot].copy, now, &was); });
  }

  // Sets the copy's motion, forces and sleep to the game's: all of them, or
  // with `was` only those that differ from it.
  static void Motion(b2Body& c, const bare::BodyState& now, const bare::BodyState* was = nullptr) {
    auto changed = [was, &now](auto get) { return !was || get(*was) != get(now); };
    if (changed([](const bare::BodyState& s) { return s.awake; })) c.SetAwake(now.awake);
    if (!was || !bare::Same(was->xf, now.xf)) c.*Get(bare::Xf{}) = now.xf;
    if (!was || !bare::Same(was->sweep, now.sweep)) c.*Get(bare::Sweep{}) = now.sweep;
    if (!was || !bare::Same(was->v, now.v)) c.SetLinearVelocity(now.v);
    if (changed([](const bare::BodyState& s) { return s.w; })) c.SetAngularVelocity(now.w);
    if (!was || !bare::Same(was->force, now.force)) c.*Get(bare::Force{}) = now.force;
    if (changed([](const bare::BodyState& s) { return s.torque; }))
      c.*Get(bare::Torque{}) = now.torque;
    // Setters above may have woken the body; the game's sleep state wins.
    if (c.IsAwake() != now.awake && c.GetType() != b2_staticBody) c.SetAwake(now.awake);
    if (changed([](const bare::BodyState& s) { return s.sleepTime; }) ||
        c.*Get(bare::SleepTime{}) != now.sleepTime)
      c.*Get(bare::SleepTime{}) = now.sleepTime;
  }

  bool DescribeJoint(b2Joint& j, bare::JointMake& m) {
    m.type = j.GetType();
    m.bodyA = bodySlot_[j.GetBodyA()];
    m.bodyB = bodySlot_[j.GetBodyB()];
    m.collide = j.GetCollideConnected();
    m.numbers = bare::JointNumbers(j);
    switch (j.GetType()) {
      case e_revoluteJoint: {
        auto& r = static_cast<b2RevoluteJoint&>(j);
        m.anchorA = r.GetLocalAnchorA();
        m.anchorB = r.GetLocalAnchorB();
        m.referenceAngle = r.GetReferenceAngle();
        return true;
      }
      case e_prismaticJoint: {
        auto& p = static_cast<b2PrismaticJoint&>(j);
        m.anchorA = p.GetLocalAnchorA();
        m.anchorB = p.GetLocalAnchorB();
        m.axis = p.GetLocalAxisA();
        m.referenceAngle = p.GetReferenceAngle();
        return true;
      }
      case e_wheelJoint: {
        auto& w = static_cast<b2WheelJoint&>(j);
        m.anchorA = w.GetLocalAnchorA();
        m.anchorB = w.GetLocalAnchorB();
        m.axis = w.GetLocalAxisA();
        return true;
      }
      case e_distanceJoint: {
        auto& d = static_cast<b2DistanceJoint&>(j);
        m.anchorA = d.GetLocalAnchorA();
        m.anchorB = d.GetLocalAnchorB();
        return true;
      }
      case e_weldJoint: {
        auto& w = static_cast<b2WeldJoint&>(j);
        m.anchorA = w.GetLocalAnchorA();
        m.anchorB = w.GetLocalAnchorB();
        m.referenceAngle = w.GetReferenceAngle();
        return true;
      }
      default:
        return false;
    }
  }

  b2Joint* MakeJoint(const bare::JointMake& m) {
    b2Body* a = bodies_[m.bodyA].copy;
    b2Body* b = bodies_[m.bodyB].copy;
    auto fill = [&](b2JointDef& d) {
      d.bodyA = a;
      d.bodyB = b;
      d.collideConnected = m.collide;
    };
    const std::vector<float>& n = m.numbers;
    switch (m.type) {
      case e_revoluteJoint: {
        b2RevoluteJointDef d;
        fill(d);
        d.localAnchorA = m.anchorA;
        d.localAnchorB = m.anchorB;
        d.referenceAngle = m.referenceAngle;
        d.enableMotor = n[0] != 0;
        d.motorSpeed = n[1];
        d.maxMotorTorque = n[2];
        d.enableLimit = n[3] != 0;
        d.lowerAngle = n[4];
        d.upperAngle = n[5];
        return world_->CreateJoint(&d);
      }
      case e_prismaticJoint: {
        b2PrismaticJointDef d;
        fill(d);
        d.localAnchorA = m.anchorA;
        d.localAnchorB = m.anchorB;
        d.localAxisA = m.axis;
        d.referenceAngle = m.referenceAngle;
        d.enableMotor = n[0] != 0;
        d.motorSpeed = n[1];
        d.maxMotorForce = n[2];
        d.enableLimit = n[3] != 0;
        d.lowerTranslation = n[4];
        d.upperTranslation = n[5];
        return world_->CreateJoint(&d);
      }
      case e_wheelJoint: {
        b2WheelJointDef d;
        fill(d);
        d.localAnchorA = m.anchorA;
        d.localAnchorB = m.anchorB;
        d.localAxisA = m.axis;
        d.enableMotor = n[0] != 0;
        d.motorSpeed = n[1];
        d.maxMotorTorque = n[2];
        d.enableLimit = n[3] != 0;
        d.lowerTranslation = n[4];
        d.upperTranslation = n[5];
        d.stiffness = n[6];
        d.damping = n[7];
        return world_->CreateJoint(&d);
      }
      case e_distanceJoint: {
        b2DistanceJointDef d;
        fill(d);
        d.localAnchorA = m.anchorA;
        d.localAnchorB = m.anchorB;
        d.length = n[0];
        d.minLength = n[1];
        d.maxLength = n[2];
        d.stiffness = n[3];
        d.damping = n[4];
        return world_->CreateJoint(&d);
      }
      case e_weldJoint: {
        b2WeldJointDef d;
        fill(d);
        d.localAnchorA = m.anchorA;
        d.localAnchorB = m.anchorB;
        d.referenceAngle = m.referenceAngle;
        d.stiffness = n[0];
        d.damping = n[1];
        return world_->CreateJoint(&d);
      }
      default:
        return nullptr;
    }
  }

  std::unique_ptr<b2World> world_;
  b2Vec2 gravity_{0, 0};
  std::vector<BodySlot> bodies_;
  std::vector<FixtureSlot> fixtures_;
  std::vector<JointSlot> joints_;
  std::vector<bare::Layers> layers_;  // by fixture slot, which the copy's user data holds
  std::unordered_map<b2Body*, int> bodySlot_;
  std::unordered_map<b2Fixture*, int> fixtureSlot_;
  std::unordered_map<b2Joint*, int> jointSlot_;
  std::vector<b2Body*> bodyOrder_;
  std::vector<b2Joint*> jointOrder_;
  std::vector<std::vector<Change>> pending_;  // one list per step noted, oldest first
  size_t next_ = 0;
  std::vector<Change> late_;
};

}  // namespace bench
