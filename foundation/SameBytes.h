// Equality of short byte runs without a library call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zyl {

// Whether a and b hold the same n bytes; runs of up to 32 compared inline, eight at a time.
inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n > 32) return std::memcmp(a, b, n) == 0;
  if (n < 8) {
    for (size_t k = 0; k < n; ++k)
      if (a[k] != b[k]) return false;
    return true;
  }
  uint64_t diff = 0;
  const auto at = [&](size_t k) {
    uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    diff |= x ^ y;
  };
  for (size_t k = 0; k + 8 < n; k += 8) at(k);
  at(n - 8);
  return diff == 0;
}

}  // namespace zyl
