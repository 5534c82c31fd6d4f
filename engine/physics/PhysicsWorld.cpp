#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Box2DConvert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace ty {

namespace {

using Key = std::pair<const Collider2D*, const Collider2D*>;
Key MakeKey(const Collider2D* a, const Collider2D* b) {
  return a < b ? Key{a, b} : Key{b, a};
}
struct KeyHash {
  template <class A, class B>
  size_t operator()(const std::pair<A*, B*>& k) const {
    size_t a = std::hash<const void*>()(k.first), b = std::hash<const void*>()(k.second);
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
  }
};

Collider2D* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
Rigidbody2D* BodyOf(b2Fixture* f) {
  return reinterpret_cast<Rigidbody2D*>(f->GetBody()->GetUserData().pointer);
}

// One side of a contact as it was when the contact began or ended.
struct Side {
  Collider2D* collider = nullptr;
  Ref<Collider2D> colliderRef;
  Ref<Rigidbody2D> bodyRef;
  const void* bodyKey = nullptr;  // the body, or the collider when it has none
  Vec2 velocity;                  // at the contact point
};

Side MakeSide(b2Fixture* f, Vec2 point, bool atPoint) {
  Side s;
  s.collider = ColliderOf(f);
  s.colliderRef = Ref<Collider2D>(s.collider);
  Rigidbody2D* rb = BodyOf(f);
  s.bodyRef = Ref<Rigidbody2D>(rb);
  s.bodyKey = rb ? static_cast<const void*>(rb) : static_cast<const void*>(s.collider);
  b2Body* body = f->GetBody();
  s.velocity = atPoint ? ToVec(body->GetLinearVelocityFromWorldPoint(ToB2(point)))
                       : ToVec(body->GetLinearVelocity());
  return s;
}

struct Record {
  bool begin = true;
  bool sensor = false;
  Side a, b;
  Vec2 point;
  Vec2 normal;  // from a towards b
};

struct Pair {
  int touching = 0;
  bool sensor = false;
  int64_t enteredStep = 0;
  int64_t stayStep = -1;  // the step whose stay was last sent
};

enum class Phase { Enter, Stay, Exit };

// Every component on the object that the engine would call now and that
// overrides the callback (the others' would do nothing). Components added by
// a callback wait for the next event; removed ones live on until the end of
// the frame, so the raw pointers stay good.
//
// Which of them those are changes only with the object tree: `kept` lists
// them (indices into the components) as they were at structure `version`.
// While that stands they are called without a second look; once a callback
// changes the tree, the rest are looked at one by one as above.
struct Kept {
  const std::vector<uint32_t>* indices = nullptr;
  uint32_t from = 0, to = 0;
  uint64_t version = 0;
};
template <class Fn>
void SendTo(GameObject* g, Component::Callback cb, Fn&& fn, const Kept* kept = nullptr) {
  if (!g) return;
  // Nobody kept as listening: nothing to call, nothing to hold.
  if (kept && kept->version == gStructureVersion && kept->from == kept->to) return;
  auto keep = g->weak_from_this().lock();
  const auto& comps = g->components();
  const size_t n = comps.size();
  size_t i = 0;
  if (kept && kept->version == gStructureVersion) {
    for (uint32_t k = kept->from; k < kept->to && kept->version == gStructureVersion; ++k) {
      const uint32_t at = (*kept->indices)[k];
      Component* c = comps[at].get();
      if (c->enableDelivered) fn(*c);
      i = at + 1;
    }
    if (kept->version == gStructureVersion) return;
  }
  for (; i < n && i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (c->Listens(cb) && c->IsLive() && c->enableDelivered) fn(*c);
  }
}

Component::Callback CollisionCallback(Phase phase) {
  return phase == Phase::Enter  ? Component::kCollisionEnter
         : phase == Phase::Stay ? Component::kCollisionStay
                                : Component::kCollisionExit;
}
Component::Callback TriggerCallback(Phase phase) {
  return phase == Phase::Enter  ? Component::kTriggerEnter
         : phase == Phase::Stay ? Component::kTriggerStay
                                : Component::kTriggerExit;
}

// The objects told about one side of a contact: the collider's own and its
// body's, when that is another object.
struct Receivers {
  GameObject* objects[2] = {nullptr, nullptr};
  Receivers(Collider2D* self, Rigidbody2D* body) {
    objects[0] = self->gameObject();
    if (body && body->gameObject() != objects[0]) objects[1] = body->gameObject();
  }
  GameObject* const* begin() const { return objects; }
  GameObject* const* end() const { return objects + (objects[1] ? 2 : 1); }
};

// The stay listeners on a side's objects (Receivers), as SendTo keeps them.
struct SideListeners {
  GameObject* objects[2] = {nullptr, nullptr};
  Kept kept[2];
  const Kept* For(const GameObject* g) const {
    return g == objects[0] ? &kept[0] : g == objects[1] ? &kept[1] : nullptr;
  }
};

// One side of a contact as callbacks see it.
struct Party {
  Collider2D* collider;
  Rigidbody2D* body;
  Vec2 velocity;
  const SideListeners* listeners = nullptr;  // for stays
};

void DeliverCollision(Phase phase, const Party& self, const Party& other, Vec2 point,
                      Vec2 normalTowardsSelf) {
  Collision2D c;
  c.gameObject = other.collider->gameObject();
  c.collider = other.collider;
  c.otherCollider = self.collider;
  c.rigidbody = other.body;
  c.relativeVelocity = other.velocity - self.velocity;
  c.point = point;
  c.normal = normalTowardsSelf;
  for (GameObject* g : Receivers(self.collider, self.body))
    SendTo(
        g, CollisionCallback(phase),
        [&](Component& comp) {
          switch (phase) {
            case Phase::Enter:
              comp.OnCollisionEnter2D(c);
              break;
            case Phase::Stay:
              comp.OnCollisionStay2D(c);
              break;
            case Phase::Exit:
              comp.OnCollisionExit2D(c);
              break;
          }
        },
        self.listeners ? self.listeners->For(g) : nullptr);
}

void DeliverTrigger(Phase phase, const Party& self, const Party& other) {
  for (GameObject* g : Receivers(self.collider, self.body))
    SendTo(g, TriggerCallback(phase), [&](Component& comp) {
      if (phase == Phase::Enter)
        comp.OnTriggerEnter2D(other.collider);
      else if (phase == Phase::Exit)
        comp.OnTriggerExit2D(other.collider);
      else
        comp.OnTriggerStay2D(other.collider);
    });
}

// Both sides of a recorded contact, unless one of them is already gone.
bool Resolve(const Side& a, const Side& b, Party& pa, Party& pb) {
  pa = {a.colliderRef.get(), a.bodyRef.get(), a.velocity};
  pb = {b.colliderRef.get(), b.bodyRef.get(), b.velocity};
  return pa.collider && pb.collider;
}

// A touching Box2D contact whose pair someone hears stay, in the contact
// list's order.
struct Heard {
  b2Contact* contact;
  Key key;
  Pair* pair;  // stable: map elements stay where they are until erased
  Collider2D *a, *b;
  const SideListeners *la, *lb;  // map nodes stay where they are
};

// A contact that stays, gathered before any callback runs.
struct Stay {
  Key key;
  Pair* pair;  // good while no pair was erased since it was gathered
  bool sensor;
  Party a, b;          // a is fixture A's side
  Vec2 point, normal;  // normal from a towards b
};

}  // namespace

struct PhysicsWorld::Listener : b2ContactListener, b2DestructionListener, b2ContactFilter {
  explicit Listener(PhysicsWorld& w) : world(w) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    auto* ca = reinterpret_cast<Collider2D*>(a->GetUserData().pointer);
    auto* cb = reinterpret_cast<Collider2D*>(b->GetUserData().pointer);
    if (ca && cb && !Collider2D::LayersMeet(*ca, *cb)) return false;
    return b2ContactFilter::ShouldCollide(a, b);
  }
  void BeginContact(b2Contact* c) override { world.RecordBegin(c); }
  void EndContact(b2Contact* c) override { world.RecordEnd(c); }
  void SayGoodbye(b2Joint* j) override { world.JointGone(j); }
  void SayGoodbye(b2Fixture* f) override { world.FixtureGone(f); }
  PhysicsWorld& world;
};

struct PhysicsWorld::State {
  explicit State(PhysicsWorld& w) : listener(w) {}
  Listener listener;
  std::vector<Rigidbody2D*> bodies;
  // The bodies whose velocities a step lent to a kinematic move, to give back after it.
  std::vector<Rigidbody2D*> restoring;
  std::vector<Collider2D*> colliders;
  std::vector<Joint2D*> joints;
  std::vector<Record> records;
  std::unordered_map<Key, Pair, KeyHash> pairs;
  uint64_t pairsErased = 0;  // counts erasures, so that kept Pair pointers can tell they are good
  bool stepping = false;
  bool dispatching = false;
  int64_t steps = 0;
  float lastDt = 0.02f;
  // Bodies parents first, for writing poses back; rebuilt when the tree changes.
  std::vector<std::pair<int, Rigidbody2D*>> writeOrder;
  uint64_t writeOrderVersion = ~0ull;
  // The contacts stays are sent for, as a walk of Box2D's contact list last
  // found them. Box2D adds contacts at the head and never reorders the rest;
  // a contact starts or stops touching, or goes, only through a begin or end
  // (each counted in contactEvents), and who hears a stay changes only with
  // the object tree. While neither changed, the walk would find the same.
  std::vector<Heard> heard;
  // Who hears each collider's stays (trigger or collision), noted once while
  // the object tree stands; the Kept lists' indices, one after another.
  std::unordered_map<std::pair<const Collider2D*, const void*>, SideListeners, KeyHash> listenersOf;
  std::vector<uint32_t> listening;
  uint64_t listenersVersion = ~0ull;
  uint64_t contactEvents = 0, heardEvents = ~0ull, heardStructure = ~0ull;
  // Kept from step to step so that steps make no garbage.
  std::vector<Stay> stays;
  std::vector<std::pair<const GameObject*, const void*>> told;
  std::vector<Record> exits;
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      state_(std::make_unique<State>(*this)) {
  world_->SetContactListener(&state_->listener);
  world_->SetDestructionListener(&state_->listener);
  world_->SetContactFilter(&state_->listener);
  b2BodyDef def;
  def.type = b2_staticBody;
  ground_ = world_->CreateBody(&def);
}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world forget their Box2D handles.
  auto bodies = state_->bodies;
  auto colliders = state_->colliders;
  auto joints = state_->joints;
  for (Joint2D* j : joints) j->WorldGone();
  for (Collider2D* c : colliders) c->WorldGone();
  for (Rigidbody2D* rb : bodies) rb->WorldGone();
  world_->SetContactListener(nullptr);
  world_->SetDestructionListener(nullptr);
  world_->SetContactFilter(nullptr);
  world_.reset();
}

Vec2 PhysicsWorld::gravity() const {
  return ToVec(world_->GetGravity());
}
void PhysicsWorld::SetGravity(Vec2 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
  world_->SetGravity(ToB2(g));
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}
int64_t PhysicsWorld::stepCount() const {
  return state_->steps;
}
float PhysicsWorld::lastStepLength() const {
  return state_->lastDt;
}
bool PhysicsWorld::dispatching() const {
  return state_->dispatching;
}

bool PhysicsWorld::IsTouching(const Collider2D* a, const Collider2D* b) const {
  auto it = state_->pairs.find(MakeKey(a, b));
  return it != state_->pairs.end() && it->second.touching > 0;
}

void PhysicsWorld::Add(Rigidbody2D* rb) {
  state_->bodies.push_back(rb);
  state_->writeOrderVersion = ~0ull;
}
void PhysicsWorld::Add(Collider2D* c) {
  state_->colliders.push_back(c);
}
void PhysicsWorld::Add(Joint2D* j) {
  state_->joints.push_back(j);
}
void PhysicsWorld::Remove(Rigidbody2D* rb) {
  std::erase(state_->bodies, rb);
  state_->writeOrderVersion = ~0ull;
}
void PhysicsWorld::Remove(Collider2D* c) {
  std::erase(state_->colliders, c);
}
void PhysicsWorld::Remove(Joint2D* j) {
  std::erase(state_->joints, j);
}

void PhysicsWorld::RetryJoints() {
  if (world_->IsLocked()) return;
  for (size_t i = 0; i < state_->joints.size(); ++i)
    if (!state_->joints[i]->joint()) state_->joints[i]->Sync();
}

void PhysicsWorld::FixtureGone(b2Fixture* f) {
  if (Collider2D* c = ColliderOf(f)) c->FixtureGone(f);
}

void PhysicsWorld::JointGone(b2Joint* j) {
  if (auto* joint = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) joint->JointGone();
}

void PhysicsWorld::RecordBegin(b2Contact* c) {
  ++state_->contactEvents;
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  if (!ColliderOf(fa) || !ColliderOf(fb)) return;
  Record r;
  r.begin = true;
  r.sensor = fa->IsSensor() || fb->IsSensor();
  bool atPoint = false;
  if (!r.sensor && c->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    r.point = ToVec(wm.points[0]);
    r.normal = ToVec(wm.normal);
    atPoint = true;
  }
  // Velocities now are those before the step's solver: the approach speed.
  r.a = MakeSide(fa, r.point, atPoint);
  r.b = MakeSide(fb, r.point, atPoint);
  state_->records.push_back(std::move(r));
}

void PhysicsWorld::RecordEnd(b2Contact* c) {
  ++state_->contactEvents;
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  if (!ColliderOf(fa) || !ColliderOf(fb)) return;
  Record r;
  r.begin = false;
  r.sensor = fa->IsSensor() || fb->IsSensor();
  r.a = MakeSide(fa, {}, false);
  r.b = MakeSide(fb, {}, false);
  state_->records.push_back(std::move(r));
}

void PhysicsWorld::Flush() {
  if (state_->stepping || state_->dispatching || state_->records.empty()) return;
  state_->dispatching = true;
  ProcessRecords();
  state_->dispatching = false;
}

void PhysicsWorld::ProcessRecords() {
  auto& s = *state_;
  // Callbacks may add records (an object destroyed while touching); they are
  // picked up by this same loop.
  for (size_t i = 0; i < s.records.size(); ++i) {
    Record r = s.records[i];
    Key key = MakeKey(r.a.collider, r.b.collider);
    Party a, b;
    if (r.begin) {
      Pair& p = s.pairs[key];
      if (p.touching++ > 0) continue;
      p.sensor = r.sensor;
      p.enteredStep = s.steps;
      // Each side is looked up again: the first callback may have destroyed the other.
      if (!Resolve(r.a, r.b, a, b)) continue;
      if (r.sensor)
        DeliverTrigger(Phase::Enter, a, b);
      else
        DeliverCollision(Phase::Enter, a, b, r.point, -r.normal);
      if (!Resolve(r.a, r.b, a, b)) continue;
      if (r.sensor)
        DeliverTrigger(Phase::Enter, b, a);
      else
        DeliverCollision(Phase::Enter, b, a, r.point, r.normal);
    } else {
      auto it = s.pairs.find(key);
      if (it == s.pairs.end()) continue;
      if (--it->second.touching > 0) continue;
      bool sensor = it->second.sensor;
      s.pairs.erase(it);
      ++s.pairsErased;
      if (!Resolve(r.a, r.b, a, b)) continue;
      if (sensor)
        DeliverTrigger(Phase::Exit, a, b);
      else
        DeliverCollision(Phase::Exit, a, b, {}, {});
      if (!Resolve(r.a, r.b, a, b)) continue;
      if (sensor)
        DeliverTrigger(Phase::Exit, b, a);
      else
        DeliverCollision(Phase::Exit, b, a, {}, {});
    }
  }
  s.records.clear();
}

void PhysicsWorld::DispatchStays() {
  auto& s = *state_;
  // Box2D's contact list gives a repeatable order; a collider pair made of
  // several Box2D contacts stays once.
  if (s.heardEvents != s.contactEvents || s.heardStructure != gStructureVersion) {
    s.heard.clear();
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
      if (!c->IsTouching()) continue;
      b2Fixture* fa = c->GetFixtureA();
      b2Fixture* fb = c->GetFixtureB();
      Collider2D* ca = ColliderOf(fa);
      Collider2D* cb = ColliderOf(fb);
      if (!ca || !cb) continue;
      const bool sensor = fa->IsSensor() || fb->IsSensor();
      const auto stayCallback = sensor ? Component::kTriggerStay : Component::kCollisionStay;
      if (!ca->HeardBy(stayCallback) && !cb->HeardBy(stayCallback)) continue;
      Key key = MakeKey(ca, cb);
      auto it = s.pairs.find(key);
      if (it == s.pairs.end()) continue;
      s.heard.push_back({c, key, &it->second, ca, cb, nullptr, nullptr});
    }
    if (s.listenersVersion != gStructureVersion) {
      s.listenersOf.clear();
      s.listening.clear();
      s.listenersVersion = gStructureVersion;
    }
    auto note = [&](Collider2D* self, b2Fixture* f,
                    Component::Callback cb) -> const SideListeners* {
      if (!self->HeardBy(cb)) return nullptr;  // nothing is sent to that side
      auto [at, fresh] = s.listenersOf.try_emplace(
          {self, cb == Component::kTriggerStay ? static_cast<const void*>(self) : nullptr});
      SideListeners& side = at->second;
      if (!fresh) return &side;
      int k = 0;
      for (GameObject* g : Receivers(self, BodyOf(f))) {
        side.objects[k] = g;
        side.kept[k].version = gStructureVersion;
        side.kept[k].indices = &s.listening;
        const size_t from = s.listening.size();
        const auto& comps = g->components();
        for (size_t i = 0; i < comps.size(); ++i) {
          Component* comp = comps[i].get();
          if (comp->Listens(cb) && comp->IsLive() && comp->enableDelivered)
            s.listening.push_back(static_cast<uint32_t>(i));
        }
        side.kept[k].from = static_cast<uint32_t>(from);
        side.kept[k].to = static_cast<uint32_t>(s.listening.size());
        ++k;
      }
      return &side;
    };
    for (Heard& h : s.heard) {
      const auto cb = h.pair->sensor ? Component::kTriggerStay : Component::kCollisionStay;
      h.la = note(h.a, h.contact->GetFixtureA(), cb);
      h.lb = note(h.b, h.contact->GetFixtureB(), cb);
    }
    s.heardEvents = s.contactEvents;
    s.heardStructure = gStructureVersion;
  }
  std::vector<Stay>& stays = s.stays;
  stays.clear();
  for (const Heard& h : s.heard) {
    b2Contact* c = h.contact;
    Pair& pair = *h.pair;
    if (pair.touching <= 0 || pair.enteredStep >= s.steps || pair.stayStep == s.steps) continue;
    pair.stayStep = s.steps;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    Collider2D* ca = h.a;
    Collider2D* cb = h.b;
    Stay st{h.key, &pair, pair.sensor, {ca, BodyOf(fa), {}, h.la}, {cb, BodyOf(fb), {}, h.lb}, {}, {}};
    if (!pair.sensor && c->GetManifold()->pointCount > 0) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      st.point = ToVec(wm.points[0]);
      st.normal = ToVec(wm.normal);
      st.a.velocity = ToVec(fa->GetBody()->GetLinearVelocityFromWorldPoint(wm.points[0]));
      st.b.velocity = ToVec(fb->GetBody()->GetLinearVelocityFromWorldPoint(wm.points[0]));
    }
    stays.push_back(st);
  }

  // A trigger hears once per step about each other body, however many of
  // that body's colliders are inside (few: a list is quicker than a set).
  auto& told = s.told;
  told.clear();
  auto triggerStay = [&](const Party& self, const Party& other) {
    const void* otherBody = other.body ? static_cast<const void*>(other.body) : other.collider;
    // A side nobody on it hears is only noted as told.
    const bool heard = self.collider->HeardBy(Component::kTriggerStay);
    for (GameObject* g : Receivers(self.collider, self.body)) {
      const std::pair<const GameObject*, const void*> pair{g, otherBody};
      if (std::find(told.begin(), told.end(), pair) != told.end()) continue;
      told.push_back(pair);
      if (!heard) continue;
      SendTo(
          g, Component::kTriggerStay,
          [&](Component& comp) { comp.OnTriggerStay2D(other.collider); },
          self.listeners ? self.listeners->For(g) : nullptr);
    }
  };
  // Callbacks may end contacts; whatever ended is skipped from then on.
  const uint64_t erasedBefore = s.pairsErased;
  auto alive = [&](const Stay& st) {
    if (!s.records.empty()) ProcessRecords();
    if (s.pairsErased == erasedBefore) return st.pair->touching > 0;
    auto it = s.pairs.find(st.key);
    return it != s.pairs.end() && it->second.touching > 0;
  };
  for (const Stay& st : stays) {
    if (!alive(st)) continue;
    if (st.sensor)
      triggerStay(st.a, st.b);
    else if (st.a.collider->HeardBy(Component::kCollisionStay))
      DeliverCollision(Phase::Stay, st.a, st.b, st.point, -st.normal);
    if (!alive(st)) continue;
    if (st.sensor)
      triggerStay(st.b, st.a);
    else if (st.b.collider->HeardBy(Component::kCollisionStay))
      DeliverCollision(Phase::Stay, st.b, st.a, st.point, st.normal);
  }
  ProcessRecords();
}

void PhysicsWorld::WriteBackBodies() {
  // Parents first, so that a child body's pose is not moved again by its
  // parent's write.
  // The order is kept while the object tree stays as it was.
  auto& s = *state_;
  if (s.writeOrderVersion != gStructureVersion) {
    s.writeOrder.clear();
    for (Rigidbody2D* rb : s.bodies) {
      int depth = 0;
      for (GameObject* g = rb->gameObject()->parent(); g; g = g->parent()) ++depth;
      s.writeOrder.emplace_back(depth, rb);
    }
    std::stable_sort(s.writeOrder.begin(), s.writeOrder.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    s.writeOrderVersion = gStructureVersion;
  }
  Rigidbody2D::WriteBackAll(s.writeOrder);
}

void PhysicsWorld::Step(float dt) {
  auto& s = *state_;
  if (s.stepping || s.dispatching) {
    Log::Error("PhysicsWorld::Step called from inside a physics step; ignored");
    return;
  }
  if (!(dt > 0) || !std::isfinite(dt)) return;
  s.lastDt = dt;
  s.stepping = true;
  s.restoring.clear();
  Rigidbody2D::PreStepAll(s.bodies, dt, s.restoring);
  Collider2D::ReconcileAll(s.colliders);
  Joint2D::SyncAll(s.joints);
  if (beforeWorldStep) beforeWorldStep(*world_);
  world_->Step(dt, 8, 3);
  if (afterWorldStep) afterWorldStep(*world_);
  for (Rigidbody2D* rb : s.restoring) rb->PostStep();
  WriteBackBodies();
  s.stepping = false;
  ++s.steps;

  // A step reports its enters, then the stays, then its exits: a component
  // that forgets what left keeps that until the next step, even while others
  // stay inside.
  s.dispatching = true;
  std::vector<Record>& exits = s.exits;
  exits.clear();
  std::erase_if(s.records, [&exits](Record& r) {
    if (r.begin) return false;
    exits.push_back(std::move(r));
    return true;
  });
  ProcessRecords();
  DispatchStays();
  s.records.insert(s.records.begin(), std::make_move_iterator(exits.begin()),
                   std::make_move_iterator(exits.end()));
  ProcessRecords();
  s.dispatching = false;
}

}  // namespace ty
