#pragma once
#include <cstdint>

namespace ty {

// Frame clock. Game time and real time advance together (the game never
// changes the time scale); during FixedUpdate deltaTime reads the step length.
struct Time {
  static constexpr float fixedDeltaTime = 0.02f;
  static inline float deltaTime = 0;
  static inline float unscaledDeltaTime = 0;
  static inline double time = 0;                   // game time at the start of this frame
  static inline double realtimeSinceStartup = 0;   // real time
  static inline int64_t frameCount = 0;
  static inline bool inFixedStep = false;
  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    time = realtimeSinceStartup = 0;
    frameCount = 0;
    inFixedStep = false;
  }
};

}  // namespace ty
