#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ty {

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  std::string sourceFile;  // where it was loaded from, for messages

  // Creates an object without running any lifecycle calls yet (the caller
  // activates the scene or the object).
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  void AddRoot(std::shared_ptr<GameObject> obj, int index = -1);
  std::shared_ptr<GameObject> DetachRoot(GameObject* obj);
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

  // "A/B/C" from a root object, active or not.
  GameObject* FindByPath(const std::string& path) const;
  // The first object with this name, depth-first.
  GameObject* FindByName(const std::string& name, bool activeOnly) const;
  // Every object, parents first.
  void ForEach(const std::function<void(GameObject&)>& fn) const;

  // Runs Awake and OnEnable over the whole scene (after loading).
  void Activate();
  // OnDisable and OnDestroy for everything, then frees it all.
  void Unload();

 private:
  std::string name_;
  std::vector<std::shared_ptr<GameObject>> roots_;
};

// Scenes built in code (test fixtures, generated scenes), one set per engine
// (Engine::sceneRegistry()). The engine looks here before it looks for a
// scene file.
class SceneRegistry {
 public:
  using Builder = std::function<void(Scene&)>;
  void Register(const std::string& name, Builder b) { builders_[name] = std::move(b); }
  void Unregister(const std::string& name) { builders_.erase(name); }
  const Builder* Find(const std::string& name) const {
    auto it = builders_.find(name);
    return it == builders_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Builder> builders_;
};

}  // namespace ty
