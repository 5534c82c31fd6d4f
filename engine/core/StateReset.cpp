#include "engine/core/StateReset.h"

#include <vector>

namespace ty::StateReset {

namespace {
// Function-local so that registrations from any translation unit's static
// initialisers find it constructed.
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

bool Register(void (*reset)()) {
  if (reset) Resets().push_back(reset);
  return true;
}

void RunAll() {
  for (auto* reset : Resets()) reset();
}

}  // namespace ty::StateReset
