#pragma once
#include <memory>

namespace ty {

// A weak handle to an engine object (a GameObject or a component). It reads as
// empty once the object is gone, never as a dangling pointer. Objects are only
// freed at the end of a frame, so a pointer taken from a handle stays valid
// for the rest of the current frame.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(const std::shared_ptr<T>& p) : ptr_(p), raw_(p.get()) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.weak()), raw_(o.raw_) {}  // NOLINT
  Ref(T* raw);  // NOLINT: defined in Object.h for GameObject and components

  // Read every frame all over the game: a look at the count instead of
  // taking and dropping a shared reference.
  T* get() const { return ptr_.expired() ? nullptr : raw_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() {
    ptr_.reset();
    raw_ = nullptr;
  }
  const std::weak_ptr<T>& weak() const { return ptr_; }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<T> ptr_;
  T* raw_ = nullptr;
};

}  // namespace ty
