/*
 * Owns a tree of objects through its list of roots and drives their lifecycle calls. Creating or
 * attaching objects only links them in; Activate later wakes the active roots, and Unload, also
 * run by the destructor, shuts everything down. Changes to the roots bump a global structure
 * version.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"

namespace ty {

Scene::~Scene() { Unload(); }

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
  auto g = GameObject::Make(name);
  GameObject* raw = g.get();
  if (parent) parent->AttachChild(std::move(g));
  else AddRoot(std::move(g));
  return raw;
}

// A negative or too large index appends.
void Scene::AddRoot(std::shared_ptr<GameObject> obj, int index) {
  ++gStructureVersion;
  obj->parent_ = nullptr;
  obj->transform_.ParentChanged();
  obj->SetSceneRecursive(this);
  if (index < 0 || index > static_cast<int>(roots_.size())) roots_.push_back(std::move(obj));
  else roots_.insert(roots_.begin() + index, std::move(obj));
}

std::shared_ptr<GameObject> Scene::DetachRoot(GameObject* obj) {
  ++gStructureVersion;
  for (auto it = roots_.begin(); it != roots_.end(); ++it)
    if (it->get() == obj) {
      // Holds a reference across the erase, so the object survives to be handed to the caller.
      auto keep = *it;
      roots_.erase(it);
      return keep;
    }
  return nullptr;
}

// "A/B/C" looks for a root "A", then "B/C" below it. If that fails, the next root named "A" is
// tried.
GameObject* Scene::FindByPath(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name != head) continue;
    if (slash == std::string::npos) return r.get();
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

GameObject* Scene::FindByName(const std::string& name, bool activeOnly) const {
  GameObject* found = nullptr;
  // The walk can't stop early, so the test on found keeps the first match.
  ForEach([&](GameObject& g) {
    if (!found && g.name == name && (!activeOnly || g.activeInHierarchy())) found = &g;
  });
  return found;
}

void Scene::ForEach(const std::function<void(GameObject&)>& fn) const {
  // Index loop: callbacks may append roots.
  for (size_t i = 0; i < roots_.size(); ++i) {
    auto keep = roots_[i];
    keep->ForEachInTree(fn);
  }
}

void Scene::Activate() {
  // A copy, because lifecycle calls may add or remove roots.
  auto roots = roots_;
  for (auto& r : roots)
    if (r->activeSelf()) r->Activate();
}

void Scene::Unload() {
  ++gStructureVersion;
  auto roots = roots_;
  for (auto& r : roots) {
    r->MarkPendingDestroy();
    // The whole tree is disabled before any of it is destroyed, so OnDestroy never runs ahead of a
    // sibling's OnDisable. Flags are cleared before each call so that a nested pass won't repeat
    // it.
    r->ForEachInTree([](GameObject& g) {
      for (auto& c : g.components()) {
        if (c->enableDelivered) {
          c->enableDelivered = false;
          c->OnDisable();
        }
        c->StopAllCoroutines();
      }
    });
    r->ForEachInTree([](GameObject& g) {
      for (auto& c : g.components())
        if (c->awoken) {
          c->awoken = false;
          c->OnDestroy();
        }
    });
  }
  roots_.clear();
}

}  // namespace ty
