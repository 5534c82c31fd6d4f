#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ty {

// Whether n bytes at a and b are the same, in whole words read inline,
// overlapping where n is not a multiple of 8 (some bytes read twice, none
// outside the run): settings and kept names are compared so at every step,
// where a call into memcmp would cost more than the comparison.
[[gnu::always_inline]] inline bool SameBytes(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  auto word = [x, y](size_t at) {
    uint64_t u, v;
    std::memcpy(&u, x + at, 8);
    std::memcpy(&v, y + at, 8);
    return u ^ v;
  };
  auto half = [x, y](size_t at) {
    uint32_t u, v;
    std::memcpy(&u, x + at, 4);
    std::memcpy(&v, y + at, 4);
    return u ^ v;
  };
  if (n > 32) {
    for (size_t at = 0; at + 8 < n; at += 8)
      if (word(at)) return false;
    return word(n - 8) == 0;
  }
  if (n >= 16) return (word(0) | word(8) | word(n - 16) | word(n - 8)) == 0;
  if (n >= 8) return (word(0) | word(n - 8)) == 0;
  if (n >= 4) return (half(0) | half(n - 4)) == 0;
  uint32_t diff = 0;
  for (size_t i = 0; i < n; ++i) diff |= static_cast<uint32_t>(x[i] ^ y[i]);
  return diff == 0;
}

}  // namespace ty
