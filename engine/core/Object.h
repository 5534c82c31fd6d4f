#pragma once
// The object model: game objects in a tree, each with a transform and an
// ordered list of components that the engine calls in a fixed frame order.
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ty {

class GameObject;
class Component;
namespace detail {
template <class T>
struct CallbackMask;
}  // namespace detail

// Shared objects of the model are made at the start of a cache line: the
// counts a weak handle reads come first and the object's first fields share
// their line, wherever the heap would have put them.
template <class T>
struct LineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kLine{64};
  LineAllocator() = default;
  template <class U>
  LineAllocator(const LineAllocator<U>&) {}  // NOLINT
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kLine)); }
  void deallocate(T* p, size_t n) { ::operator delete(p, n * sizeof(T), kLine); }
  template <class U>
  bool operator==(const LineAllocator<U>&) const {
    return true;
  }
};
template <class T, class... Args>
std::shared_ptr<T> MakeShared(Args&&... args) {
  return std::allocate_shared<T>(LineAllocator<T>(), std::forward<Args>(args)...);
}

// Bumped whenever the set of live objects or components may have changed
// (created, destroyed, activated, moved in the tree, added, removed), so the
// engine can reuse its per-frame list of components while nothing changed.
inline uint64_t gStructureVersion = 0;
class Scene;
class Collider2D;
class Rigidbody2D;

// What a contact callback is told about the other side.
struct Collision2D {
  GameObject* gameObject = nullptr;  // the other object
  Collider2D* collider = nullptr;    // the other collider
  Collider2D* otherCollider = nullptr;  // our own collider
  Rigidbody2D* rigidbody = nullptr;  // the other body (may be null)
  Vec2 relativeVelocity;             // velocity difference at the contact point
  Vec2 point;                        // first contact point in world space
  Vec2 normal;
};

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  // A descendant by relative path ("Arm/Hook") or a direct child's name.
  Transform* Find(const std::string& path) const;

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    if (!SameBits(localPosition_, p)) {
      localPosition_ = p;
      Edited(false);
    }
  }
  float localRotation() const { return localRotation_; }  // degrees about z
  void SetLocalRotation(float deg) {
    if (!SameBits(localRotation_, deg)) {
      localRotation_ = deg;
      Edited(false);
    }
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (!SameBits(localScale_, s)) {
      localScale_ = s;
      Edited(true);
    }
  }

  Vec3 position() const { return World().position; }
  void SetPosition(Vec3 world);
  float rotation() const { return World().rotation; }  // world angle in degrees
  void SetRotation(float worldDeg);
  Vec3 lossyScale() const { return World().scale; }
  // SetPosition (keeping the world z) and SetRotation in one: the same local
  // values, one edit, and this object's world placement not worked out.
  void SetPose(Vec2 world, float worldDeg);

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec2 right() const { return World().Turn({1, 0}); }
  Vec2 up() const { return World().Turn({0, 1}); }
  void Translate(Vec3 delta) { SetPosition(position() + delta); }

  // Bumped whenever the world placement may have changed (this object's or
  // an ancestor's local values, or its parent), so callers can keep what
  // they derived from it.
  uint64_t worldVersion() const {
    World();
    return worldVersion_;
  }

  // Engine internals: the parent changed.
  void ParentChanged() { Edited(true); }

  // Every change to an object's local values (or its parent) takes the next
  // number of one count that only grows. A caller that noted EditCount()
  // when it last read a pose can tell that the pose is still the same bits
  // without working it out again.
  static uint64_t EditCount() { return edits_; }
  // Whether this object's pose relative to `frame` (itself or an ancestor;
  // null: the world) may have changed since EditCount() was `since`: an
  // object from here up to `frame` was edited, or a scale from `frame` up.
  bool EditedSince(uint64_t since, const Transform* frame) const;

 private:
  // The world placement, worked out from the parent's as the chain walk
  // would, kept until this object or an ancestor moves. A dirty transform's
  // descendants are all dirty, so marking stops at one already marked.
  struct WorldPose {
    float rotation = 0;
    float cos = 1, sin = 0;  // of rotation, when it is not 0
    Vec3 position;
    Vec3 scale{1, 1, 1};
    Vec2 Turn(Vec2 v) const {
      if (rotation == 0) return v;
      return {v.x * cos - v.y * sin, v.x * sin + v.y * cos};
    }
  };
  template <class T>
  static bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
  const WorldPose& World() const {
    if (dirty_) Recompute();
    return world_;
  }
  void Recompute() const;
  // Vec2::Rotate(v, -rotation()), its cos and sin kept with the pose.
  Vec2 TurnBack(Vec2 v) const;
  void Moved();
  void Edited(bool scaleOrParent) {
    localEdit_ = ++edits_;
    if (scaleOrParent) scaleEdit_ = scaleEdits_ = localEdit_;
    Moved();
  }

  // In this order: what the walks up the tree and a clean pose read share
  // the object's first line (see GameObject), what working a pose out reads
  // and writes the next.
  uint64_t localEdit_ = 0, scaleEdit_ = 0;
  mutable bool dirty_ = true;
  // icos_ and isin_ are those of -rotation, as Vec2::Rotate works them out.
  mutable bool inverseKnown_ = false;
  mutable WorldPose world_;
  GameObject* owner_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  mutable float icos_ = 1, isin_ = 0;
  mutable uint64_t worldVersion_ = 0;
  inline static uint64_t edits_ = 0;
  // The number of the last scale or parent edit anywhere: older than a
  // caller's note, no scale above it needs a look.
  inline static uint64_t scaleEdits_ = 0;
};

class GameObject {
  // The first line of an object (its shared counts take the rest, see
  // MakeShared) holds what the per-step walks up the tree read: the parent,
  // the switches, the layer, the transform's edit numbers and its clean
  // world angle. Names and the lists come after the transform.
  GameObject* parent_ = nullptr;

 public:
  static constexpr int kLayerCount = 32;  // layers 0 to 31, the bits of a layer mask
  int layer = 0;

 private:
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  Transform transform_{this};
  struct Key {
    explicit Key() = default;
  };

 public:
  // Objects are made by Make (scenes, copies), which keeps their own handle.
  GameObject(Key, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  static std::shared_ptr<GameObject> Make(std::string name = "GameObject");

  // Creates an object at the root of the active scene (or under parent).
  static GameObject* Create(const std::string& name, GameObject* parent = nullptr);

  std::string name;
  std::string tag = "Untagged";

  std::shared_ptr<GameObject> shared_from_this() { return self_.lock(); }
  std::shared_ptr<const GameObject> shared_from_this() const { return self_.lock(); }
  const std::weak_ptr<GameObject>& weak_from_this() const { return self_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  Scene* scene() const { return scene_; }
  bool IsPendingDestroy() const { return pendingDestroy_; }
  bool CompareTag(const std::string& t) const { return tag == t; }

  // Components ----------------------------------------------------------------
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(MakeShared<T>()));
  }
  Component* AddComponent(const TypeInfo& type);
  Component* AddComponent(std::shared_ptr<Component> c);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !IsRemoved(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !IsRemoved(c.get())) out.push_back(t);
    return out;
  }
  // Registered component types are matched through their type table, which
  // is much cheaper than dynamic_cast; interfaces fall back to it.
  template <class T>
  static T* As(Component* c);
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachInTree([&](GameObject& g) {
      if (includeInactive || g.activeInHierarchy())
        for (auto* t : g.GetComponents<T>()) out.push_back(t);
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponent(const TypeInfo& type) const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  // Removes a component at the end of the frame (Destroy(component)).
  void RemoveComponent(Component* c);

  // Look-ups over the open scene and the persistent objects -------------------------
  static GameObject* Find(const std::string& name);  // active objects, exact name
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
  template <class T>
  static T* FindObjectOfType() {
    T* found = nullptr;
    ForEachLoaded([&](GameObject& g) {
      if (!found && g.activeInHierarchy())
        if (auto* t = g.GetComponent<T>()) found = t;
    });
    return found;
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    ForEachLoaded([&](GameObject& g) {
      if (g.activeInHierarchy())
        for (auto* t : g.GetComponents<T>()) out.push_back(t);
    });
    return out;
  }
  static void ForEachLoaded(const std::function<void(GameObject&)>& fn);

  // Depth-first over this object and its descendants, parents first.
  void ForEachInTree(const std::function<void(GameObject&)>& fn) const;

  // Lifetime ------------------------------------------------------------------------
  static void Destroy(GameObject* obj, float delaySeconds = 0);
  static void Destroy(Component* c, float delaySeconds = 0);
  static void DontDestroyOnLoad(GameObject* obj);
  // Copies an object tree (components and fields; references into the copied
  // tree point at the copies) and places it under parent, or at the root.
  static GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
  static GameObject* Instantiate(const GameObject* original, Vec3 position, float rotation,
                                 GameObject* parent = nullptr);

  // Engine internals ------------------------------------------------------------------
  void AttachChild(std::shared_ptr<GameObject> child, int index = -1);
  std::shared_ptr<GameObject> DetachChild(GameObject* child);
  void SetSceneRecursive(Scene* scene);
  void MarkPendingDestroy();
  // Runs Awake/OnEnable for components that became active in hierarchy.
  void Activate();
  void Deactivate();
  bool IsRemoved(const Component* c) const;
  void FlushRemovedComponents();

 private:
  friend class Transform;
  friend class Scene;
  std::vector<std::shared_ptr<Component>> components_;
  std::vector<Component*> removed_;
  std::vector<std::shared_ptr<GameObject>> children_;
  Scene* scene_ = nullptr;
  std::weak_ptr<GameObject> self_;
};

// Inline: asked for each collider and body at every physics step.
inline bool Transform::EditedSince(uint64_t since, const Transform* frame) const {
  const GameObject* g = owner_;
  for (; g && &g->transform_ != frame; g = g->parent_)
    if (g->transform_.localEdit_ > since) return true;
  if (scaleEdits_ <= since) return false;
  for (; g; g = g->parent_)
    if (g->transform_.scaleEdit_ > since) return true;
  return false;
}

class Component {
 public:
  virtual ~Component();
  virtual const TypeInfo& Type() const = 0;
  static const TypeInfo& StaticType();

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const { return gameObject_->transform(); }
  const std::string& name() const { return gameObject_->name; }
  const std::string& tag() const { return gameObject_->tag; }
  template <class T>
  T* GetComponent() const { return gameObject_->GetComponent<T>(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, on an active object, not being destroyed: the engine calls it.
  bool IsLive() const;
  bool enabledAndAwake() const { return enabled_ && awoken; }
  bool isActiveAndEnabled() const { return IsLive(); }

  // Lifecycle, called by the engine in its frame order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The per-frame calls and contact callbacks. The engine calls only those a
  // type (or one of its bases) overrides, as its type registration found.
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerStay2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  virtual void OnParticleCollision(GameObject*) {}
  enum Callback : uint32_t {
    kCollisionEnter = 1, kCollisionStay = 2, kCollisionExit = 4, kTriggerEnter = 8,
    kTriggerStay = 16, kTriggerExit = 32, kParticleCollision = 64,
    kUpdate = 128, kFixedUpdate = 256, kLateUpdate = 512
  };
  // Whether this type overrides the callback.
  bool Listens(Callback cb) const { return (Type().notListening & cb) == 0; }

  // Sequences and delayed calls, owned by this component.
  void StartCoroutine(Sequence seq);
  void StopAllCoroutines();
  size_t RunningSequences() const;
  void Invoke(std::function<void()> fn, float delaySeconds);
  // Calls an argument-free operation of this component by its registered name.
  void Invoke(const std::string& method, float delaySeconds);
  void InvokeRepeating(const std::string& method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(const std::string& method);
  bool IsInvoking(const std::string& method) const;
  // Calls a registered operation now; false if this type has none by that name.
  bool CallMethod(const std::string& method);

  // Engine internals.
  void AdvanceSequences();
  void RunDueInvokes();
  void SetOwner(GameObject* g, std::weak_ptr<Component> self) {
    gameObject_ = g;
    self_ = std::move(self);
  }
  std::shared_ptr<Component> SelfPtr() const { return self_.lock(); }
  bool HasTimedWork() const;
  // Whether AdvanceSequences or RunDueInvokes would do anything now.
  bool TimedWorkDue() const;

 private:
  // Sequences and delayed calls, made on first use: few components have any,
  // and the per-frame calls then find a component's own fields next to its
  // switches instead of a line further on.
  struct TimedWork;
  struct DropTimedWork {
    void operator()(TimedWork* t) const;
  };
  void NoteTimedWork();
  // A delayed call (method null: fn), due delay seconds from now, again every
  // repeat seconds (0: once).
  void Delay(const MethodInfo* method, std::function<void()> fn, float delay, float repeat);
  TimedWork& Timed();
  GameObject* gameObject_ = nullptr;

 public:
  bool awoken = false, started = false, enableDelivered = false;
  bool inTimedList = false;  // the engine advances its sequences and delayed calls

 private:
  bool enabled_ = true;
  std::unique_ptr<TimedWork, DropTimedWork> timed_;
  std::weak_ptr<Component> self_;
};

template <class T>
T* GameObject::As(Component* c) {
  if constexpr (std::is_base_of_v<Component, T> && requires { T::StaticType(); }) {
    return c->Type().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// Ref construction from a raw pointer.
inline std::shared_ptr<GameObject> SharedFrom(GameObject* g) {
  return g ? g->shared_from_this() : nullptr;
}
template <class T>
std::shared_ptr<T> SharedFrom(T* c) requires std::is_base_of_v<Component, T> {
  if (!c) return nullptr;
  auto base = c->SelfPtr();
  return base ? std::shared_ptr<T>(base, c) : nullptr;
}
template <class T>
Ref<T>::Ref(T* raw) : ptr_(SharedFrom(raw)), raw_(ptr_.expired() ? nullptr : raw) {}

// ---- Registration ------------------------------------------------------------
namespace detail {
// The callbacks T leaves as Component's own. A pointer to a member names the
// class that declares it, so an override in any base between Component and
// T counts for T. Befriended by TY_COMPONENT, so overrides may be private.
template <class T>
struct CallbackMask {
  static constexpr uint32_t NotOverridden() {
    uint32_t mask = 0;
    auto inherited = [&mask](bool same, Component::Callback cb) {
      if (same) mask |= cb;
    };
    inherited(std::is_same_v<decltype(&T::Update), void (Component::*)()>, Component::kUpdate);
    inherited(std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>,
              Component::kFixedUpdate);
    inherited(std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>,
              Component::kLateUpdate);
    using OnCollision = void (Component::*)(const Collision2D&);
    inherited(std::is_same_v<decltype(&T::OnCollisionEnter2D), OnCollision>,
              Component::kCollisionEnter);
    inherited(std::is_same_v<decltype(&T::OnCollisionStay2D), OnCollision>,
              Component::kCollisionStay);
    inherited(std::is_same_v<decltype(&T::OnCollisionExit2D), OnCollision>,
              Component::kCollisionExit);
    using OnTrigger = void (Component::*)(Collider2D*);
    inherited(std::is_same_v<decltype(&T::OnTriggerEnter2D), OnTrigger>, Component::kTriggerEnter);
    inherited(std::is_same_v<decltype(&T::OnTriggerStay2D), OnTrigger>, Component::kTriggerStay);
    inherited(std::is_same_v<decltype(&T::OnTriggerExit2D), OnTrigger>, Component::kTriggerExit);
    inherited(std::is_same_v<decltype(&T::OnParticleCollision), void (Component::*)(GameObject*)>,
              Component::kParticleCollision);
    return mask;
  }
};

template <class T>
TypeInfo* MakeType(const char* name, void (*reflect)(TypeBuilder<T>&), bool abstract) {
  auto* info = new TypeInfo();  // lives for the process, like the type itself
  info->name = name;
  info->notListening = CallbackMask<T>::NotOverridden();
  if constexpr (!std::is_same_v<typename T::Super, Component>) info->base = &T::Super::StaticType();
  else info->base = &Component::StaticType();
  if (!abstract) {
    if constexpr (!std::is_abstract_v<T>) info->create = [] { return MakeShared<T>(); };
  }
  TypeBuilder<T> b(*info);
  if (reflect) reflect(b);
  return info;
}
}  // namespace detail

}  // namespace ty

// In the class body: TY_COMPONENT(Class, Base)
#define TY_COMPONENT(Class, Base)                                      \
 public:                                                               \
  using Super = Base;                                                  \
  static const ::ty::TypeInfo& StaticType();                           \
  const ::ty::TypeInfo& Type() const override { return StaticType(); } \
  static void Reflect(::ty::TypeBuilder<Class>& t);                    \
  template <class>                                                     \
  friend struct ::ty::detail::CallbackMask;

// In one .cpp: TY_REGISTER(Class) { t.Field("speed", &Class::speed); ... }
#define TY_REGISTER_IMPL(Class, Abstract)                                                      \
  const ::ty::TypeInfo& Class::StaticType() {                                                   \
    static const ::ty::TypeInfo* info = ::ty::detail::MakeType<Class>(#Class, &Class::Reflect, \
                                                                      Abstract);               \
    return *info;                                                                              \
  }                                                                                            \
  static const bool ty_registered_##Class [[maybe_unused]] =                                  \
      (::ty::TypeRegistry::Get().Add(&Class::StaticType()), true);                             \
  void Class::Reflect([[maybe_unused]] ::ty::TypeBuilder<Class>& t)
#define TY_REGISTER(Class) TY_REGISTER_IMPL(Class, false)
#define TY_REGISTER_ABSTRACT(Class) TY_REGISTER_IMPL(Class, true)

namespace ty {

// References to objects read from their path or name; to components from the
// object holding them.
template <>
struct FieldCodec<Ref<GameObject>> {
  static void Read(const json& j, Ref<GameObject>& v, ResolveContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) { v.reset(); return; }
    if (!j.is_string()) throw FieldError("expected an object name or path, got " + j.dump());
    GameObject* g = ctx.find ? ctx.find(j.get<std::string>()) : nullptr;
    if (!g) throw FieldError("no object named " + j.dump());
    v = Ref<GameObject>(g);
  }
  static json Write(const Ref<GameObject>& v) {
    return v ? json(ObjectPath(v.get())) : json(nullptr);
  }
  static void Remap(Ref<GameObject>& v, ResolveContext& ctx) {
    if (v && ctx.remap) v = Ref<GameObject>(ctx.remap(v.get()));
  }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void Read(const json& j, Ref<T>& v, ResolveContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) { v.reset(); return; }
    if (!j.is_string()) throw FieldError("expected an object name or path, got " + j.dump());
    GameObject* g = ctx.find ? ctx.find(j.get<std::string>()) : nullptr;
    if (!g) throw FieldError("no object named " + j.dump());
    T* c = g->GetComponent<T>();
    if (!c) throw FieldError("object " + j.dump() + " has no " + T::StaticType().name);
    v = Ref<T>(c);
  }
  static json Write(const Ref<T>& v) {
    return v ? json(ObjectPath(v->gameObject())) : json(nullptr);
  }
  static void Remap(Ref<T>& v, ResolveContext& ctx) {
    if (!v || !ctx.remap) return;
    GameObject* from = v->gameObject();
    GameObject* to = ctx.remap(from);
    if (to == from) return;
    auto src = from->GetComponents<T>();
    auto dst = to->GetComponents<T>();
    for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
      if (src[i] == v.get()) { v = Ref<T>(dst[i]); return; }
    v.reset();
  }
};

}  // namespace ty
