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
  Ref(const std::shared_ptr<T>& p) : ptr_(p) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.weak()) {}  // NOLINT
  Ref(T* raw);  // NOLINT: defined in Object.h for GameObject and components

  T* get() const {
    auto s = ptr_.lock();
    return s ? s.get() : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { ptr_.reset(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace ty
