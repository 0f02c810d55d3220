#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <utility>

#include "common/stop.hpp"

namespace lumora_polynomial {

template <class T>
void bit_reverse_permute(std::span<T> values) {
  const uint64_t n = values.size();
  if (n == 0) return;
  if (!std::has_single_bit(n)) lumora::stop("n must be a power of two");
  const unsigned bits = static_cast<unsigned>(std::countr_zero(n));
  if (bits == 0) return;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t r = 0;
    uint64_t x = i;
    for (unsigned b = 0; b < bits; ++b) {
      r = (r << 1) | (x & 1);
      x >>= 1;
    }
    if (i < r) std::swap(values[i], values[r]);
  }
}

}  // namespace lumora_polynomial
