#pragma once
// Settings that the engine hands on to a library with limits of its own
// (Box2D, the particle and camera maths) are checked where they are applied:
// a value outside its range is refused with one error line naming the
// object and field, and the component goes back to its last good value,
// whether the value came from a scene file, --set or code.
//
// Each component lists its checked settings as a table of rows and keeps a
// LastGood beside it; Keep() costs one comparison per row while nothing
// changes.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ty {

struct Limit {
  float lo, hi;
  bool aboveLo = false;  // lo itself is refused
  bool Holds(float v) const { return std::isfinite(v) && (aboveLo ? v > lo : v >= lo) && v <= hi; }
};

// One error line for a refused value: "Type on Path: field value is out of
// range (lo to hi); keeping good".
void RefuseValue(const Component& c, const std::string& field, float value, float good,
                 Limit limit);

// For values handed over in one call (a velocity, a target): true when
// they hold, else one error line and false; the caller keeps `good`.
bool AcceptValue(const Component& c, const char* field, float value, float good, Limit limit);
bool AcceptValue(const Component& c, const char* field, Vec2 value, Vec2 good, Limit limit);

template <class C, class T = float>
struct Checked {
  const char* field;
  T& (*at)(C&);
  Limit limit;
  T fallback;  // the field's default: good before any value was
};
template <class C>
using CheckedFloat = Checked<C, float>;

// The last good value of every row of one table.
template <class C, class T = float>
class LastGood {
 public:
  // Puts every value outside its row's range back to the last good one;
  // false when one was refused.
  template <size_t N>
  bool Keep(C& c, const Checked<C, T> (&rows)[N]) {
    if (good_.empty())
      for (const auto& r : rows) good_.push_back(r.fallback);
    bool all = true;
    for (size_t i = 0; i < N; ++i) {
      T& v = rows[i].at(c);
      if (v == good_[i]) continue;
      if (rows[i].limit.Holds(static_cast<float>(v))) {
        good_[i] = v;
        continue;
      }
      RefuseValue(c, rows[i].field, static_cast<float>(v), static_cast<float>(good_[i]),
                  rows[i].limit);
      v = good_[i];
      all = false;
    }
    return all;
  }

 private:
  std::vector<T> good_;
};

}  // namespace ty
