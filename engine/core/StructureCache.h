#pragma once
// Answers that components work out from the scene's structure every frame
// (an object found by name, a child's component), kept until that structure
// changes. gStructureVersion moves whenever objects come or go, switch on or
// off, change parent or gain or lose components; a name can change without
// moving it, so a found object's name is checked again on every read.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Bytes.h"
#include "engine/core/Object.h"

namespace ty {

namespace detail {
// Names components ask for are compared on every read.
inline bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}
}  // namespace detail

// One answer worked out by a look-up; the look-up runs again once the
// structure has changed or the answer's object is gone.
template <class T>
class StructureCache {
 public:
  template <class Lookup>
  T* Get(Lookup&& lookup) {
    if (version_ != gStructureVersion) {
      value_ = Ref<T>(lookup());
      version_ = gStructureVersion;
    }
    return value_.get();
  }

 private:
  uint64_t version_ = ~0ull;
  Ref<T> value_;
};

// GameObject::Find's answer for one name, for a part that asks for it again
// and again (every frame). A name that finds nothing is looked up afresh on
// every call, as Find does.
class FoundObject {
 public:
  explicit FoundObject(std::string name = {}) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  GameObject* Get() {
    if (version_ == gStructureVersion)
      if (GameObject* g = object_.get(); g && detail::SameName(g->name, name_)) return g;
    return Refind();
  }

 private:
  // Kept out of line, so the kept answer's check is all a caller inlines.
  [[gnu::noinline]] GameObject* Refind() {
    GameObject* g = GameObject::Find(name_);
    object_ = Ref<GameObject>(g);
    version_ = gStructureVersion;
    return g;
  }
  std::string name_;
  uint64_t version_ = ~0ull;
  Ref<GameObject> object_;
};

// A component of an object found by name (GetComponent's answer), worked
// out again only when the object found is another one or the structure has
// changed: components come and go only with it.
template <class T>
class FoundComponent {
 public:
  // The component of g, the object that the name finds now (null: none).
  T* Of(GameObject* g) {
    if (g != object_ || version_ != gStructureVersion) {
      object_ = g;
      version_ = gStructureVersion;
      component_ = g ? g->GetComponent<T>() : nullptr;
    }
    return component_;
  }

 private:
  const GameObject* object_ = nullptr;  // compared, never read: the version guards it
  uint64_t version_ = ~0ull;
  T* component_ = nullptr;
};

// FoundObject for the few names one component asks for, by name, without
// building a string or hashing it per call.
class FoundByName {
 public:
  GameObject* Find(std::string_view name) {
    for (FoundObject& e : entries_)
      if (detail::SameName(e.name(), name)) return e.Get();
    if (entries_.size() >= kMostNames) return GameObject::Find(std::string(name));
    entries_.emplace_back(std::string(name));
    return entries_.back().Get();
  }

 private:
  static constexpr size_t kMostNames = 16;
  std::vector<FoundObject> entries_;
};

}  // namespace ty
