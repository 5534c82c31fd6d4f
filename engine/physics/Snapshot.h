#pragma once
// Settings as they were last handed to Box2D, to tell at each step whether a
// script changed one (components' settings are public fields, set directly
// at any time). Compared where they stand: Same() takes a std::tie of the
// fields, with no list made.
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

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

}  // namespace ty
