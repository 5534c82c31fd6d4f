#pragma once
#include <cstdint>
#include <random>

namespace ty {

// The game's random source. Headless runs seed it with a fixed value so that
// runs repeat exactly.
class Random {
 public:
  static void InitState(uint32_t seed) { Engine().seed(seed); }
  // Integer in [minInclusive, maxExclusive); min when the range is empty.
  static int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Engine());
  }
  // Float in [min, max].
  static float Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(Engine());
  }
  static float value() { return Range(0.0f, 1.0f); }

 private:
  static std::mt19937& Engine() {
    static std::mt19937 gen(12345u);
    return gen;
  }
};

}  // namespace ty
