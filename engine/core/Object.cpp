/*
 * Runs the object tree: transforms with cached world poses, objects that own their children and
 * components, and the timed work of components. Local values are the source of truth; a change
 * marks the subtree dirty, and world poses are worked out again from the parent down when read.
 * Activation walks the tree to deliver Awake, OnEnable and OnDisable, with flags on each component
 * keeping the calls paired. Removal and destruction are put off, so that loops over components
 * survive callbacks that change them. Changes to the structure bump gStructureVersion, which the
 * cache of look-ups by name relies on.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace ty {

namespace {
// Delays come as floats; 0.1f is 0.1 plus a hair, which would push a call due
// at 0.1 s past the frame at 0.1 s. Microseconds are precision enough.
double Seconds(float f) { return std::round(static_cast<double>(f) * 1e6) / 1e6; }
}  // namespace

// ---- Transform -----------------------------------------------------------------

Transform* Transform::parent() const {
  // The tree links are kept in GameObject alone; a transform reaches its parent and children
  // through its owner.
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// Walks one name per level: "Arm/Hand" takes the first direct child called Arm, then the first
// child of that called Hand. There is no going back, so if two children are called Arm, only the
// first is searched. An empty part, as after a trailing slash, matches only a child with an empty
// name.
Transform* Transform::Find(const std::string& path) const {
  const GameObject* cur = owner_;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) { next = c.get(); break; }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return cur ? &const_cast<GameObject*>(cur)->transform_ : nullptr;
}

namespace {
uint64_t gWorldPoses = 0;  // numbers each worked-out world placement
}  // namespace

void Transform::Moved() {
  // Stopping here relies on everything below a dirty transform being dirty already. Recompute
  // keeps this true by bringing the parent up to date before it clears its own flag.
  if (dirty_) return;
  dirty_ = true;
  for (auto& child : owner_->children_) child->transform_.Moved();
}

void Transform::Recompute() const {
  // The same arithmetic, in the same order, as walking the chain on every
  // read did, so cached and fresh values are the same bits.
  const Transform* p = parent();
  // The angle that the cached cos and sin belong to. A transform that only moved or was scaled
  // ends with the same angle and skips the trigonometry.
  const float kept = world_.rotation;
  if (!p) {
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  } else {
    const WorldPose& pw = p->World();
    const Vec3& s = pw.scale;
    Vec2 r = pw.Turn({localPosition_.x * s.x, localPosition_.y * s.y});
    world_.position = {pw.position.x + r.x, pw.position.y + r.y, pw.position.z + localPosition_.z * s.z};
    world_.rotation = pw.rotation + localRotation_;
    world_.scale = {s.x * localScale_.x, s.y * localScale_.y, s.z * localScale_.z};
  }
  if (world_.rotation == kept) {
    // cos and sin are those of this same angle
  } else if (p && world_.rotation == p->world_.rotation) {
    // Turned with its parent only (as most children are): the same angle.
    world_.cos = p->world_.cos;
    world_.sin = p->world_.sin;
    inverseKnown_ = false;
  } else if (world_.rotation != 0) {
    float rad = world_.rotation * kDeg2Rad;
    world_.cos = std::cos(rad);
    world_.sin = std::sin(rad);
    inverseKnown_ = false;
  } else {
    world_.cos = 1;
    world_.sin = 0;
    inverseKnown_ = false;
  }
  // The counter is shared by all transforms, so each recomputed pose gets a number that no other
  // pose has had.
  worldVersion_ = ++gWorldPoses;
  dirty_ = false;
}

// Turns v by the negative of the world angle, caching that cos and sin until Recompute changes the
// angle. It reads world_ without refreshing it, so the caller must have called World() first, as
// InverseTransformPoint does.
Vec2 Transform::TurnBack(Vec2 v) const {
  const float degrees = -world_.rotation;
  if (degrees == 0) return v;
  // Bodies under one parent all turn back by its angle after each step.
  if (!inverseKnown_) {
    float r = degrees * kDeg2Rad;
    icos_ = std::cos(r);
    isin_ = std::sin(r);
    inverseKnown_ = true;
  }
  return {v.x * icos_ - v.y * isin_, v.x * isin_ + v.y * icos_};
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

// Sets position and angle in one edit and keeps the world z. With an unscaled parent at (10, 0)
// turned by 90 degrees, world (10, 5) at 120 degrees becomes local (5, 0) at 30 degrees.
void Transform::SetPose(Vec2 world, float worldDeg) {
  const Transform* p = parent();
  Vec3 local;
  float localDeg = worldDeg;
  if (!p) {
    local = {world.x, world.y, localPosition_.z};
  } else {
    const WorldPose& pw = p->World();
    // The world z as Recompute has it.
    const float z = pw.position.z + localPosition_.z * pw.scale.z;
    local = p->InverseTransformPoint({world.x, world.y, z});
    localDeg = worldDeg - pw.rotation;
  }
  // An unchanged pose must not count as an edit, or everything below would be worked out again for
  // nothing. Bits are compared, so even a change from 0 to -0 counts.
  if (SameBits(localPosition_, local) && SameBits(localRotation_, localDeg)) return;
  localPosition_ = local;
  localRotation_ = localDeg;
  Edited(false);
}

void Transform::SetRotation(float worldDeg) {
  const Transform* p = parent();
  SetLocalRotation(p ? worldDeg - p->rotation() : worldDeg);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  const WorldPose& w = World();
  const Vec3& s = w.scale;
  // The order is scale, turn, move; InverseTransformPoint undoes the steps in reverse, so the two
  // must be changed together.
  Vec2 r = w.Turn({local.x * s.x, local.y * s.y});
  return {w.position.x + r.x, w.position.y + r.y, w.position.z + local.z * s.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const WorldPose& w = World();
  // An unmoved frame (as a level's root is) gives the point back, bit for
  // bit: x - (+0) and x / 1 are x.
  if (w.rotation == 0 && SameBits(w.position, Vec3{}) && w.scale.x == 1 && w.scale.y == 1 &&
      w.scale.z == 1)
    return world;
  const Vec3 p = w.position, s = w.scale;
  Vec2 r = TurnBack({world.x - p.x, world.y - p.y});
  // An axis whose scale is almost zero has lost its coordinate and cannot be undone; 0 is returned
  // for it instead of an infinite value.
  auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-8f ? 0.0f : a / b; };
  return {safeDiv(r.x, s.x), safeDiv(r.y, s.y), safeDiv(world.z - p.z, s.z)};
}

// Moves the object under newParent, or to the top of its scene when that is null. With
// worldPositionStays the local values are worked out again to keep the world pose; otherwise they
// stand and the object moves with its new parent.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* self = owner_;
  GameObject* np = newParent ? newParent->owner_ : nullptr;
  if (np == self->parent_) return;
  // The walk starts at the new parent itself, so it refuses self as well as descendants. Either
  // would close a loop, and walks up the parents would not end.
  for (GameObject* g = np; g; g = g->parent_)
    if (g == self) {
      Log::Error("SetParent: " + self->name + " cannot become a child of its own descendant");
      return;
    }
  // These must be read before detaching, since they depend on the old parent. The same goes for
  // wasActive.
  Vec3 wp = position();
  float wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = self->activeInHierarchy();

  // Holds the object between the two lists; without it, leaving the old one could drop the last
  // owner and free it.
  std::shared_ptr<GameObject> keep;
  if (self->parent_) keep = self->parent_->DetachChild(self);
  else if (self->scene_) keep = self->scene_->DetachRoot(self);
  else keep = self->shared_from_this();

  if (np) np->AttachChild(keep);
  else if (self->scene_) self->scene_->AddRoot(keep);

  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Transform* p = parent();
    Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
    auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-8f ? a : a / b; };
    // The parent's scale is divided out: world scale 3 under a parent scale of 2 gives local 1.5.
    // Where the parent's scale is almost zero, the world value is taken as it is.
    SetLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
  }
  // Lifecycle calls are sent only if the move changed whether the object is active, for instance
  // from an active parent to a switched-off one.
  bool nowActive = self->activeInHierarchy();
  if (wasActive && !nowActive) self->Deactivate();
  else if (!wasActive && nowActive) self->Activate();
}

// ---- GameObject -----------------------------------------------------------------

GameObject::GameObject(Key, std::string n) : name(std::move(n)) {}

std::shared_ptr<GameObject> GameObject::Make(std::string name) {
  auto g = MakeShared<GameObject>(Key(), std::move(name));
  g->self_ = g;
  return g;
}

GameObject::~GameObject() {
  // Children go first so that joints and bodies are released leaf to root.
  children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
  Engine* e = Engine::Current();
  // A parent decides the scene; the engine's active scene is used only when no parent is given. A
  // parent that is in no scene therefore ends in the error below.
  Scene* s = parent ? parent->scene_ : (e ? &e->activeScene() : nullptr);
  if (!s) {
    Log::Error("GameObject::Create(" + name + "): no scene is open");
    return nullptr;
  }
  GameObject* g = s->CreateObject(name, parent);
  g->Activate();
  return g;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  ++gStructureVersion;
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  activeSelf_ = active;
  // Under an inactive parent only the flag changes. Activate reads it when the parent comes on,
  // and sends the calls that are owed then.
  if (!parentActive) return;
  if (active) Activate();
  else Deactivate();
}

// Brings up this object's components in order, Awake and then OnEnable for each, before its
// children. Because of awoken and enableDelivered a repeated call sends nothing twice.
void GameObject::Activate() {
  if (!activeInHierarchy() || pendingDestroy_) return;
  // Snapshot: Awake may add components or children.
  auto comps = components_;
  for (auto& c : comps) {
    if (IsRemoved(c.get())) continue;
    if (!c->awoken) {
      // Set before the call, so an Awake that leads back into Activate does not run again.
      c->awoken = true;
      if (Engine* e = Engine::Current()) e->NoteAwoken(c.get());
      c->Awake();
    }
    // Asked again because Awake may have disabled the component or switched the object off.
    if (c->enabled() && !c->enableDelivered && activeInHierarchy()) {
      c->enableDelivered = true;
      c->OnEnable();
    }
  }
  // Copied only now, so children that were added by the components above are included.
  auto kids = children_;
  for (auto& ch : kids)
    if (ch->activeSelf_) ch->Activate();
}

// Goes through all children, switched off or not, since enableDelivered tells which components are
// owed an OnDisable. Sequences are stopped, but delayed calls are left standing; only CancelInvoke
// or removal ends those.
void GameObject::Deactivate() {
  auto comps = components_;
  for (auto& c : comps) {
    if (c->enableDelivered) {
      c->enableDelivered = false;
      c->OnDisable();
    }
    c->StopAllCoroutines();
  }
  auto kids = children_;
  for (auto& ch : kids) ch->Deactivate();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    Log::Error("AddComponent: " + type.name + " cannot be created");
    return nullptr;
  }
  return AddComponent(type.create());
}

Component* GameObject::AddComponent(std::shared_ptr<Component> c) {
  ++gStructureVersion;
  c->SetOwner(this, c);
  components_.push_back(c);
  // Objects that are already live get their lifecycle at once; objects still
  // being loaded get it when their scene is activated.
  if (scene_ && activeInHierarchy() && !pendingDestroy_) {
    Engine* e = Engine::Current();
    // Live means that the object's scene is the active or the persistent one and has been
    // activated. Elsewhere the component is only stored, and Activate delivers Awake later.
    bool sceneLive = e && (scene_ == &e->activeScene() || scene_ == &e->persistentScene()) &&
                     e->IsSceneActivated(scene_);
    if (sceneLive) {
      c->awoken = true;
      if (Engine* e = Engine::Current()) e->NoteAwoken(c.get());
      c->Awake();
      if (c->enabled() && activeInHierarchy()) {
        c->enableDelivered = true;
        c->OnEnable();
      }
    }
  }
  return c.get();
}

// Accepts derived types too and returns the first match in the order of adding. Removed components
// are passed over although they are still in the list.
Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (c->Type().IsA(type) && !IsRemoved(c.get())) return c.get();
  return nullptr;
}

// Ends a component in the order OnDisable, stop timed work, OnDestroy; one that never had Awake
// gets no OnDestroy. A second removal is ignored.
void GameObject::RemoveComponent(Component* c) {
  if (!c || c->gameObject() != this || IsRemoved(c)) return;
  if (c->enableDelivered) {
    c->enableDelivered = false;
    c->OnDisable();
  }
  c->StopAllCoroutines();
  c->CancelInvoke();
  if (c->awoken) c->OnDestroy();
  ++gStructureVersion;
  // Only noted here: the component stays in components_, and so alive, until
  // FlushRemovedComponents, because a loop over the list or one of its own methods may be running.
  removed_.push_back(c);
  if (Engine* e = Engine::Current()) e->NoteComponentRemoved();
}

bool GameObject::IsRemoved(const Component* c) const {
  return !removed_.empty() && std::find(removed_.begin(), removed_.end(), c) != removed_.end();
}

void GameObject::FlushRemovedComponents() {
  if (removed_.empty()) return;
  ++gStructureVersion;
  std::erase_if(components_, [&](const std::shared_ptr<Component>& c) { return IsRemoved(c.get()); });
  // Cleared after the sweep, which reads this list. Addresses left in it could match a new
  // component created at the same place.
  removed_.clear();
}

// Does not take the child out of an earlier parent, so callers detach first. A negative index, or
// one past the end, appends.
void GameObject::AttachChild(std::shared_ptr<GameObject> child, int index) {
  ++gStructureVersion;
  child->parent_ = this;
  child->transform_.ParentChanged();
  child->SetSceneRecursive(scene_);
  if (index < 0 || index > static_cast<int>(children_.size())) children_.push_back(std::move(child));
  else children_.insert(children_.begin() + index, std::move(child));
}

std::shared_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  ++gStructureVersion;
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      // This copy keeps the child alive through the erase. Its scene_ is left as it was, which
      // SetParent needs in order to add it as a root.
      auto keep = *it;
      children_.erase(it);
      child->parent_ = nullptr;
      child->transform_.ParentChanged();
      return keep;
    }
  return nullptr;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

// Flags the whole subtree, since look-ups test only the object's own flag. From here on Activate
// does nothing for these objects.
void GameObject::MarkPendingDestroy() {
  ++gStructureVersion;
  pendingDestroy_ = true;
  for (auto& c : children_) c->MarkPendingDestroy();
}

void GameObject::ForEachInTree(const std::function<void(GameObject&)>& fn) const {
  fn(const_cast<GameObject&>(*this));
  // Indexed, with the size read each time round, because fn may add children; those are visited
  // too, while an iterator could be left dangling.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(fn);
}

void GameObject::ForEachLoaded(const std::function<void(GameObject&)>& fn) {
  Engine* e = Engine::Current();
  if (!e) return;
  e->activeScene().ForEach(fn);
  e->persistentScene().ForEach(fn);
}

namespace {

// The first object active in hierarchy that pred accepts, in ForEachLoaded's
// order. Game code looks objects up by name every frame, so this skips
// switched-off subtrees whole and stops at the first match.
template <class Pred>
GameObject* FirstActiveIn(GameObject& g, const Pred& pred) {
  if (!g.activeSelf()) return nullptr;
  if (pred(g)) return &g;
  for (const auto& child : g.children())
    if (GameObject* found = FirstActiveIn(*child, pred)) return found;
  return nullptr;
}

template <class Pred>
GameObject* FirstActiveLoaded(const Pred& pred) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // The active scene is searched before the persistent one, so its object wins when both hold a
  // match.
  for (Scene* scene : {&e->activeScene(), &e->persistentScene()})
    for (const auto& root : scene->roots())
      if (GameObject* found = FirstActiveIn(*root, pred)) return found;
  return nullptr;
}

}  // namespace

GameObject* GameObject::Find(const std::string& n) {
  // Levels look the same names up every frame. Which object answers first
  // changes only when objects come, go, switch on or off or are destroyed
  // (each bumps the structure version; names are set while loading), so
  // the last answer per name stands until then.
  struct Found {
    const Engine* engine = nullptr;
    uint64_t version = 0;
    Ref<GameObject> object;
  };
  static std::unordered_map<std::string, Found> found;
  const Engine* engine = Engine::Current();
  auto it = found.find(n);
  // The engine is compared as well, since an answer found under another engine must not be reused.
  // The Ref and the name are checked again before the object is trusted.
  if (it != found.end() && it->second.engine == engine && it->second.version == gStructureVersion)
    if (GameObject* g = it->second.object.get(); g && g->name == n) return g;
  GameObject* g = FirstActiveLoaded(
      [&n](const GameObject& o) { return o.name == n && !o.IsPendingDestroy(); });
  // Only hits are kept. A name that is not found is searched for in full on each call.
  if (g) found[n] = Found{engine, gStructureVersion, Ref<GameObject>(g)};
  else if (it != found.end()) found.erase(it);
  return g;
}

GameObject* GameObject::FindWithTag(const std::string& t) {
  return FirstActiveLoaded(
      [&t](const GameObject& g) { return g.tag == t && !g.IsPendingDestroy(); });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
  std::vector<GameObject*> out;
  ForEachLoaded([&](GameObject& g) {
    if (g.tag == t && g.activeInHierarchy() && !g.pendingDestroy_) out.push_back(&g);
  });
  return out;
}

// Does not free anything itself: the engine gets a Ref and the delay. With no engine or a null
// object nothing happens.
void GameObject::Destroy(GameObject* obj, float delaySeconds) {
  if (Engine* e = Engine::Current(); e && obj) e->ScheduleDestroy(Ref<GameObject>(obj), nullptr, delaySeconds);
}

void GameObject::Destroy(Component* c, float delaySeconds) {
  if (Engine* e = Engine::Current(); e && c) e->ScheduleDestroy(nullptr, Ref<Component>(c), delaySeconds);
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
  Engine* e = Engine::Current();
  if (!e || !obj) return;
  // Climbs to the top because whole trees change scene: asking this for a child takes its root and
  // all its siblings along.
  GameObject* root = obj;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == &e->persistentScene()) return;
  std::shared_ptr<GameObject> keep = root->scene_ ? root->scene_->DetachRoot(root) : root->shared_from_this();
  e->persistentScene().AddRoot(keep);
}

namespace {
// Copies names, tags, layers, active flags and local poses, but no components. Each pair goes into
// map before those of its children; Instantiate uses the pairs to fill in components and redirect
// references.
std::shared_ptr<GameObject> CloneTree(const GameObject& src,
                                      std::vector<std::pair<const GameObject*, GameObject*>>& map) {
  auto copy = GameObject::Make(src.name);
  copy->tag = src.tag;
  copy->layer = src.layer;
  // Done while the copy has no components or children, so no lifecycle call can come of it.
  copy->SetActive(src.activeSelf());
  auto& t = copy->transform();
  t.SetLocalPosition(src.transform().localPosition());
  t.SetLocalRotation(src.transform().localRotation());
  t.SetLocalScale(src.transform().localScale());
  map.emplace_back(&src, copy.get());
  for (auto& ch : src.children()) copy->AttachChild(CloneTree(*ch, map));
  return copy;
}
}  // namespace

// Copies in stages: the tree, empty components, their fields, then the place in the scene, and
// Activate last, so that Awake sees finished fields and a parent.
GameObject* GameObject::Instantiate(const GameObject* original, GameObject* parent) {
  Engine* e = Engine::Current();
  if (!e || !original) {
    Log::Error("Instantiate: nothing to copy");
    return nullptr;
  }
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  auto copy = CloneTree(*original, map);
  ResolveContext ctx;
  // A reference to an object inside the copied tree is turned to its twin; one to an object
  // outside stays, so original and copy share that object.
  ctx.remap = [&map](GameObject* g) -> GameObject* {
    for (auto& [from, to] : map)
      if (from == g) return to;
    return g;
  };
  // Components are created first so that references to components of the
  // copied tree can be remapped.
  for (auto& [from, to] : map)
    for (auto& c : from->components_) {
      if (from->IsRemoved(c.get()) || !c->Type().create) continue;
      auto nc = c->Type().create();
      nc->SetOwner(to, nc);
      nc->SetEnabled(c->enabled());
      to->components_.push_back(nc);
    }
  for (auto& [from, to] : map) {
    size_t k = 0;
    for (auto& c : from->components_) {
      // This test must match the one in the loop above: k counts only components that were copied,
      // and a difference would pair fields with the wrong component.
      if (from->IsRemoved(c.get()) || !c->Type().create) continue;
      auto& nc = to->components_[k++];
      c->Type().ForEachField([&](const FieldInfo& f) {
        // Caught per field, so one that fails is logged and the rest are still copied.
        try {
          f.copy(*c, *nc, ctx);
        } catch (const std::exception& ex) {
          Log::Error("Instantiate " + original->name + ": field " + f.name + ": " + ex.what());
        }
      });
    }
  }
  GameObject* raw = copy.get();
  if (parent) parent->AttachChild(copy);
  else e->activeScene().AddRoot(copy);
  raw->Activate();
  return raw;
}

GameObject* GameObject::Instantiate(const GameObject* original, Vec3 position, float rotation,
                                    GameObject* parent) {
  GameObject* g = Instantiate(original, parent);
  if (g) {
    // The given pose is in world terms and is applied after activation, so Awake and OnEnable have
    // already run with the original's local pose.
    g->transform().SetPosition(position);
    g->transform().SetRotation(rotation);
  }
  return g;
}

// ---- Component --------------------------------------------------------------------

const TypeInfo& Component::StaticType() {
  static const TypeInfo* info = [] {
    // Never deleted, so the reference stays valid even while other statics are being destroyed at
    // exit.
    auto* t = new TypeInfo();
    t->name = "Component";
    return t;
  }();
  return *info;
}

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  ++gStructureVersion;  // who hears contacts may have changed
  // With the object inactive only the flag is kept, and Activate acts on it later. Likewise a
  // component that has not had Awake gets no OnEnable here.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || gameObject_->IsPendingDestroy()) return;
  if (on && awoken && !enableDelivered) {
    enableDelivered = true;
    OnEnable();
  } else if (!on && enableDelivered) {
    enableDelivered = false;
    OnDisable();
  }
}

bool Component::IsLive() const {
  return enabled_ && gameObject_ && awoken && !gameObject_->IsPendingDestroy() &&
         gameObject_->activeInHierarchy() && !gameObject_->IsRemoved(this);
}

// Sequences and delayed calls of one component, allocated by Timed() on first use so that
// components without any carry only a pointer.
struct Component::TimedWork {
  struct DelayedCall {
    const MethodInfo* method;  // null: fn
    std::function<void()> fn;
    double due;
    float repeat;  // 0: once
    bool cancelled = false;
  };
  std::vector<Sequence> sequences;
  bool advancing = false, stopRequested = false;
  std::vector<DelayedCall> invokes;
  // No delayed call is due before this time, and none is cancelled but kept:
  // until then a look at the calls would do nothing. Lowered by every call
  // added or cancelled.
  double quietUntil = -std::numeric_limits<double>::infinity();
  void Changed() { quietUntil = -std::numeric_limits<double>::infinity(); }
  // The slack must be the same as in RunDueInvokes, or a call due now could be taken for quiet and
  // skipped.
  bool InvokesQuiet() const { return Time::time + 1e-9 < quietUntil; }
};

Component::~Component() = default;

void Component::DropTimedWork::operator()(TimedWork* t) const {
  // The deleter is defined here because delete needs the full type, which only this file has.
  delete t;
}

Component::TimedWork& Component::Timed() {
  if (!timed_) timed_.reset(new TimedWork());
  return *timed_;
}

// Says whether there is something to do now: any sequence counts, but delayed calls only once
// quietUntil is reached. HasTimedWork also counts calls that are still waiting.
bool Component::TimedWorkDue() const {
  return timed_ &&
         (!timed_->sequences.empty() || (!timed_->invokes.empty() && !timed_->InvokesQuiet()));
}

bool Component::HasTimedWork() const {
  return timed_ && (!timed_->sequences.empty() || !timed_->invokes.empty());
}

size_t Component::RunningSequences() const {
  return timed_ ? timed_->sequences.size() : 0;
}

void Component::StartCoroutine(Sequence seq) {
  if (seq.Done()) return;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Error("StartCoroutine on inactive object " + (gameObject_ ? gameObject_->name : std::string("?")));
    return;
  }
  Timed().sequences.push_back(std::move(seq));
  NoteTimedWork();
}

void Component::NoteTimedWork() {
  // Keeps the component from being listed with the engine twice. The flag is set only when there
  // is an engine, so a later call can still enter it.
  if (inTimedList) return;
  if (Engine* e = Engine::Current()) {
    inTimedList = true;
    e->NoteTimedWork(this);
  }
}

void Component::StopAllCoroutines() {
  if (!timed_) return;
  TimedWork& t = *timed_;
  if (t.advancing) {
    // The running sequence is still on the stack: it is dropped when it
    // yields. Sequences started after this call belong to the new run.
    t.stopRequested = true;
    // Emptied in place, not cleared, because AdvanceSequences is going through the vector by
    // index.
    for (auto& s : t.sequences) s = Sequence();
    return;
  }
  t.sequences.clear();
}

void Component::AdvanceSequences() {
  if (!timed_ || timed_->sequences.empty()) return;
  // The work stays while this runs: nothing frees it before the component goes.
  TimedWork& t = *timed_;
  t.advancing = true;
  size_t n = t.sequences.size();  // sequences started now wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    // Move it out while it runs: the vector may grow under it.
    Sequence s = std::move(t.sequences[i]);
    t.stopRequested = false;
    s.Advance();
    // Put back only if the sequence did not stop everything while it ran; otherwise it ends with s
    // here.
    if (!t.stopRequested) t.sequences[i] = std::move(s);
  }
  t.advancing = false;
  t.stopRequested = false;
  std::erase_if(t.sequences, [](const Sequence& s) { return s.Done(); });
}

// Exactly one of method and fn is set by the callers here; a repeat of 0 means a single call.
void Component::Delay(const MethodInfo* method, std::function<void()> fn, float delay,
                      float repeat) {
  Timed().invokes.push_back({method, std::move(fn), Time::time + Seconds(delay), repeat});
  timed_->Changed();
  NoteTimedWork();
}

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
  Delay(nullptr, std::move(fn), delaySeconds, 0);
}

void Component::Invoke(const std::string& method, float delaySeconds) {
  // The name is looked up now, so a wrong one is reported where it is asked for and not when the
  // delay ends.
  const MethodInfo* m = Type().FindMethod(method);
  if (!m) {
    Log::Error("Invoke: " + Type().name + " has no operation " + method);
    return;
  }
  Delay(m, nullptr, delaySeconds, 0);
}

void Component::InvokeRepeating(const std::string& method, float delay, float rate) {
  const MethodInfo* m = Type().FindMethod(method);
  if (!m) {
    Log::Error("InvokeRepeating: " + Type().name + " has no operation " + method);
    return;
  }
  // The floor keeps a rate of 0 or less from being read as a single call.
  Delay(m, nullptr, delay, std::max(rate, 0.001f));
}

void Component::CancelInvoke() {
  if (!timed_) return;
  // Marked, not erased, since this may be called from inside RunDueInvokes, which holds an index
  // into the list. The next sweep there takes them out.
  for (auto& d : timed_->invokes) d.cancelled = true;
  timed_->Changed();
}

void Component::CancelInvoke(const std::string& method) {
  if (!timed_) return;
  for (auto& d : timed_->invokes)
    if (d.method && d.method->name == method) d.cancelled = true;
  timed_->Changed();
}

bool Component::IsInvoking(const std::string& method) const {
  if (!timed_) return false;
  for (auto& d : timed_->invokes)
    if (!d.cancelled && d.method && d.method->name == method) return true;
  return false;
}

bool Component::CallMethod(const std::string& method) {
  const MethodInfo* m = Type().FindMethod(method);
  if (!m) return false;
  m->call(*this);
  return true;
}

void Component::RunDueInvokes() {
  if (!timed_ || timed_->invokes.empty() || timed_->InvokesQuiet()) return;
  std::vector<TimedWork::DelayedCall>& invokes = timed_->invokes;
  // Calls added by the ones run here lie past n and wait for the next round, even with a delay of
  // 0.
  size_t n = invokes.size();
  for (size_t i = 0; i < n && i < invokes.size(); ++i) {
    if (invokes[i].cancelled || Time::time + 1e-9 < invokes[i].due) continue;
    // Taken out first: the call may add or cancel delayed calls. A call by
    // name runs the operation found when it was asked for.
    TimedWork::DelayedCall& due = invokes[i];
    const MethodInfo* m = due.method;
    std::function<void()> fn;
    // A repeating function is copied because the call may grow the list and move the stored one
    // while it runs.
    if (due.fn) fn = due.repeat > 0 ? due.fn : std::move(due.fn);
    // Counted from the last due time, not from now, so late frames do not add up: due at 1.0 with
    // repeat 0.5 and run at 1.02, it is next due at 1.5. After a long frame it runs once per round
    // until it has caught up.
    if (due.repeat > 0) due.due += Seconds(due.repeat);
    else due.cancelled = true;
    // The entry must not be used from here on, as the call may have reallocated the list.
    if (fn) fn();
    else if (m) m->call(*this);
    if (!gameObject_ || gameObject_->IsPendingDestroy()) break;
  }
  std::erase_if(invokes, [](const TimedWork::DelayedCall& d) { return d.cancelled; });
  // Stays infinite when no call is left, which keeps the list quiet until Changed() lowers it.
  // After an early break, calls still due keep this time in the past, so they are looked at again.
  double soonest = std::numeric_limits<double>::infinity();
  for (const TimedWork::DelayedCall& d : invokes) soonest = std::min(soonest, d.due);
  timed_->quietUntil = soonest;
}

}  // namespace ty
