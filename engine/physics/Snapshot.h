#pragma once
// Settings as they were last handed to Box2D, to tell at each step whether a
// script changed one (components' settings are public fields, set directly
// at any time). Compared where they stand: Same() takes a std::tie of the
// fields, with no list made.
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Bytes.h"

namespace ty {

namespace detail {
template <class T>
bool SameSetting(const T& a, const T& b) {
  return a == b;
}
// Lists of points are compared byte for byte first: the same bytes are the
// same points (no point that is not a number is ever kept).
template <class U>
bool SameSetting(const std::vector<U>& a, const std::vector<U>& b) {
  static_assert(std::is_trivially_copyable_v<U>);
  if (a.size() != b.size()) return false;
  if (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(U)) == 0) return true;
  return a == b;
}
}  // namespace detail

template <class... T>
class Snapshot {
 public:
  bool Same(const std::tuple<const T&...>& now) const {
    return SameAll(now, std::index_sequence_for<T...>{});
  }
  bool Differs(const std::tuple<const T&...>& now) const { return !Same(now); }
  void Take(const std::tuple<const T&...>& now) { taken_ = now; }

 private:
  template <size_t... I>
  bool SameAll(const std::tuple<const T&...>& now, std::index_sequence<I...>) const {
    return (detail::SameSetting(std::get<I>(taken_), std::get<I>(now)) && ...);
  }
  std::tuple<T...> taken_;
};

// The bytes of a run of fields declared one after another, from `first` to
// `last` of one object, to tell with one comparison that none was set since.
// Padding between them can only make a change seen where there is none,
// which costs one full look and no more.
template <size_t N>
class RunSnapshot {
  static_assert(N <= 32, "kept runs are short enough to compare without a loop");

 public:
  // A run longer than N is never the same.
  template <class A, class B>
  [[gnu::always_inline]] bool Same(const A& first, const B& last) const {
    const size_t n = Length(first, last);
    return taken_ && n <= N && SameBytes(bytes_, &first, n);
  }
  template <class A, class B>
  void Take(const A& first, const B& last) {
    const size_t n = Length(first, last);
    std::memcpy(bytes_, &first, n <= N ? n : N);
    taken_ = true;
  }
  void Forget() { taken_ = false; }

 private:
  template <class A, class B>
  static size_t Length(const A& first, const B& last) {
    return static_cast<size_t>(reinterpret_cast<const char*>(&last) + sizeof(B) -
                               reinterpret_cast<const char*>(&first));
  }
  alignas(8) unsigned char bytes_[N] = {};
  bool taken_ = false;
};

}  // namespace ty
