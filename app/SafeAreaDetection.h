#pragma once
// Watches the screen's safe area (the part free of notches and system bars)
// and tells its listeners when it changes.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

using SafeAreaChanged = std::function<void(ty::Rect safeArea)>;

// A list of listeners, each added under a key by which it is removed again.
class SafeAreaListeners {
 public:
  void Add(const void* key, SafeAreaChanged listener);
  void Remove(const void* key);
  size_t size() const { return listeners_.size(); }
  bool empty() const { return listeners_.empty(); }
  void Clear() { listeners_.clear(); }
  // Calls every listener in the order they were added.
  void Invoke(ty::Rect safeArea) const;

 private:
  std::vector<std::pair<const void*, SafeAreaChanged>> listeners_;
};

class SafeAreaDetection : public ty::Component {
  TY_COMPONENT(SafeAreaDetection, ty::Component)
 public:
  // One list for the whole process.
  static inline SafeAreaListeners OnSafeAreaChanged;

  ty::Rect _safeArea;

  void Awake() override;
  void Update() override;
};
