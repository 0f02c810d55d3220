#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <utility>

#include "common/stop.hpp"

namespace lumora_polynomial {

namespace detail {

// Reverses all 64 bits with a handful of masks and a byte swap, so a
// permutation costs O(n) rather than O(n log n) bit steps.
constexpr uint64_t reverse_bits64(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ULL) | ((x & 0x5555555555555555ULL) << 1);
  x = ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
  x = ((x >> 8) & 0x00FF00FF00FF00FFULL) | ((x & 0x00FF00FF00FF00FFULL) << 8);
  x = ((x >> 16) & 0x0000FFFF0000FFFFULL) | ((x & 0x0000FFFF0000FFFFULL) << 16);
  return (x >> 32) | (x << 32);
}

}  // namespace detail

template <class T>
void bit_reverse_permute(std::span<T> values) {
  const uint64_t n = values.size();
  if (n == 0) return;
  if (!std::has_single_bit(n)) lumora::stop("n must be a power of two");
  const unsigned bits = static_cast<unsigned>(std::countr_zero(n));
  if (bits == 0) return;
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t r = detail::reverse_bits64(i) >> (64 - bits);
    if (i < r) std::swap(values[i], values[r]);
  }
}

}  // namespace lumora_polynomial
