#pragma once
// Class-level state of the layers above the engine (hand-off values between
// scenes, "the one instance" handles) lives for the process, but a run lives
// for one engine. Each layer registers a function that puts its state back to
// its start values; every new engine runs them all before anything loads, so
// that no value from one run reaches the next.
namespace ty::StateReset {

// For static initialisation; the return value only makes the call an initialiser.
bool Register(void (*reset)());
// Runs every registered reset, in registration order.
void RunAll();

}  // namespace ty::StateReset

#define TY_STATE_RESET_CONCAT2(a, b) a##b
#define TY_STATE_RESET_CONCAT(a, b) TY_STATE_RESET_CONCAT2(a, b)
// At namespace scope in one .cpp: TY_STATE_RESET(&ResetMyLayer);
#define TY_STATE_RESET(fn)                                                              \
  static const bool TY_STATE_RESET_CONCAT(ty_state_reset_, __LINE__) [[maybe_unused]] = \
      ::ty::StateReset::Register(fn)
