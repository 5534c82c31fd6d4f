#pragma once
// Small scene pieces and a callback recorder shared by the physics tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "tests/support/TestEngine.h"

namespace ty::test {

// Records every contact and trigger callback its object receives.
class PhysicsProbe : public Component {
  TY_COMPONENT(PhysicsProbe, Component)
 public:
  struct Event {
    std::string kind;   // "CollisionEnter", "TriggerStay", ...
    std::string other;  // the other collider's object
    Collision2D collision;
    int64_t step = 0;
    Vec2 velocityBefore;  // own body's velocity at the last FixedUpdate
  };
  std::vector<Event> events;
  int fixedUpdates = 0;
  Vec2 lastVelocity;
  // Runs after each event is recorded (to destroy or deactivate things).
  std::function<void(PhysicsProbe&, const Event&)> onEvent;

  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& e : events) n += e.kind == kind;
    return n;
  }
  const Event* First(const std::string& kind) const {
    for (auto& e : events)
      if (e.kind == kind) return &e;
    return nullptr;
  }
  // Steps at which this kind of event came, in order.
  std::vector<int64_t> Steps(const std::string& kind) const {
    std::vector<int64_t> out;
    for (auto& e : events)
      if (e.kind == kind) out.push_back(e.step);
    return out;
  }

  void FixedUpdate() override {
    ++fixedUpdates;
    if (auto* rb = GetComponent<Rigidbody2D>()) lastVelocity = rb->velocity();
  }
  void OnCollisionEnter2D(const Collision2D& c) override { Collision("CollisionEnter", c); }
  void OnCollisionStay2D(const Collision2D& c) override { Collision("CollisionStay", c); }
  void OnCollisionExit2D(const Collision2D& c) override { Collision("CollisionExit", c); }
  void OnTriggerEnter2D(Collider2D* o) override { Trigger("TriggerEnter", o); }
  void OnTriggerStay2D(Collider2D* o) override { Trigger("TriggerStay", o); }
  void OnTriggerExit2D(Collider2D* o) override { Trigger("TriggerExit", o); }

 private:
  void Collision(const char* kind, const Collision2D& c) {
    Record({kind, c.gameObject ? c.gameObject->name : "?", c, StepNow(), lastVelocity});
  }
  void Trigger(const char* kind, Collider2D* o) {
    Record({kind, o && o->gameObject() ? o->gameObject()->name : "?", {}, StepNow(), lastVelocity});
  }
  static int64_t StepNow() { return Engine::Get().physics().stepCount(); }
  void Record(Event e) {
    events.push_back(e);
    if (onEvent) onEvent(*this, e);
  }
};

// A static floor whose top is at y = top.
inline GameObject* MakeGround(Scene& s, float top = 0, float width = 40,
                              const std::string& name = "Ground") {
  GameObject* g = s.CreateObject(name);
  g->transform().SetLocalPosition({0, top - 0.5f});
  g->AddComponent<BoxCollider2D>()->size = {width, 1};
  return g;
}

// A dynamic box.
inline GameObject* MakeCrate(Scene& s, const std::string& name, Vec2 at, Vec2 size = {1, 1},
                             GameObject* parent = nullptr) {
  GameObject* g = s.CreateObject(name, parent);
  g->transform().SetLocalPosition(at);
  g->AddComponent<Rigidbody2D>();
  g->AddComponent<BoxCollider2D>()->size = size;
  return g;
}

template <class T>
T* Get(const std::string& objectName) {
  GameObject* g = GameObject::Find(objectName);
  return g ? g->GetComponent<T>() : nullptr;
}

class PhysicsTest : public EngineTest {
 protected:
  PhysicsWorld& physics() { return engine->physics(); }
  // Runs frames until n more physics steps have run (headless frames are
  // shorter than a step, so this never overshoots).
  void Steps(int n) {
    int64_t target = physics().stepCount() + n;
    while (physics().stepCount() < target) engine->Frame();
  }
  // A change made to a settled scene, and what must show after it.
  struct LateChange {
    const char* name;
    std::function<void()> change;
    std::function<void()> check;
  };
  // Each case on a fresh scene from build: `settle` steps, then `settled`
  // (preconditions), the change, `after` steps, and its check.
  template <size_t N>
  void RunLateChanges(
      const std::string& prefix, const LateChange (&cases)[N],
      const std::function<void(Scene&)>& build, int settle, int after,
      const std::function<void()>& settled = [] {}) {
    int n = 0;
    for (const LateChange& c : cases) {
      SCOPED_TRACE(c.name);
      OpenScene(prefix + std::to_string(n++), build);
      Steps(settle);
      settled();
      if (::testing::Test::HasFatalFailure()) return;
      c.change();
      Steps(after);
      c.check();
    }
  }
  // Steps until the probe has seen this kind of event, at most limit steps.
  bool StepUntilSeen(PhysicsProbe* probe, const std::string& kind, int limit = 200) {
    for (int i = 0; i < limit && probe->Count(kind) == 0; ++i) Steps(1);
    return probe->Count(kind) > 0;
  }
};

}  // namespace ty::test
