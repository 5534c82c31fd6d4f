/*
 * Checks a number or vector against a limit and, when it fails, logs one error line naming the
 * component, its object, the refused value and the one kept.
 */
#include "engine/core/ValueGuard.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace ty {

namespace {
std::string Num(float v) {
  char buf[32];
  // Short form without trailing zeros: 0.5 prints as 0.5, not 0.500000.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
}  // namespace

void RefuseValue(const Component& c, const std::string& field, float value, float good,
                 Limit limit) {
  Log::Error(c.Type().name + " on " + ObjectPath(c.gameObject()) + ": " + field + " " + Num(value) +
             " is out of range (" + (limit.aboveLo ? "above " : "") + Num(limit.lo) + " to " +
             Num(limit.hi) + "); keeping " + Num(good));
}

bool AcceptValue(const Component& c, const char* field, float value, float good, Limit limit) {
  if (limit.Holds(value)) return true;
  RefuseValue(c, field, value, good, limit);
  return false;
}

bool AcceptValue(const Component& c, const char* field, Vec2 value, Vec2 good, Limit limit) {
  if (limit.Holds(value.x) && limit.Holds(value.y)) return true;
  // One line even when both parts fail: x is reported first, y only when x holds.
  const bool x = !limit.Holds(value.x);
  RefuseValue(c, std::string(field) + (x ? ".x" : ".y"), x ? value.x : value.y, x ? good.x : good.y,
              limit);
  return false;
}

}  // namespace ty
