/*
 * Registers the test components; Count is registered under its name.
 */
#include "tests/engine/UIFixture.h"

namespace ty::test {

TY_REGISTER(RecordingPad) {}
TY_REGISTER(ClickCounter) {
  t.Method("Count", &ClickCounter::Count);
}

}  // namespace ty::test
