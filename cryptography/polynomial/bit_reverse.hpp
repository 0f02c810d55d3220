#pragma once

// Bit-reversed order, written once for every component: the integer form and
// the in-place permutation of a list.

#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/stop.hpp"

namespace lumora_polynomial {

// The low `bits` bits of x in reverse order, for bits from 0 to 64; the bits
// above them are dropped. A handful of masks and a byte swap rather than a
// loop over the bits, so a permutation costs O(n) rather than O(n log n).
constexpr uint64_t reverse_bits(uint64_t x, unsigned bits) {
  if (bits == 0) return 0;
  x = ((x >> 1) & 0x5555555555555555ULL) | ((x & 0x5555555555555555ULL) << 1);
  x = ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
  x = ((x >> 8) & 0x00FF00FF00FF00FFULL) | ((x & 0x00FF00FF00FF00FFULL) << 8);
  x = ((x >> 16) & 0x0000FFFF0000FFFFULL) | ((x & 0x0000FFFF0000FFFFULL) << 16);
  x = (x >> 32) | (x << 32);
  return x >> (64 - bits);
}

// The one permutation loop: entry i and entry reverse_bits(i, log2 n) swap
// places. An empty span is left alone; any other length must be a power of
// two.
template <class T>
void bit_reverse_permute(std::span<T> values) {
  const uint64_t n = values.size();
  if (n == 0) return;
  // Fixed text: callers match it exactly.
  if (!std::has_single_bit(n)) lumora::stop("n must be a power of two");
  const unsigned bits = static_cast<unsigned>(std::countr_zero(n));
  if (bits == 0) return;
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t r = reverse_bits(i, bits);
    if (i < r) std::swap(values[i], values[r]);
  }
}

// The permutation of the lists that cross the cell interface (blob values,
// extended evaluations, cells, proofs), natural into bit-reversed order and
// back. Stricter than bit_reverse_permute: the length, taken as a 32-bit
// count, must be a power of two, so an empty list stops as well.
template <class T>
void reverse_bit_order(std::span<T> values) {
  const uint32_t n = static_cast<uint32_t>(values.size());
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(std::has_single_bit(n), "n must be a power of two");
  bit_reverse_permute(values);
}

template <class T>
void reverse_bit_order(std::vector<T>& values) {
  reverse_bit_order(std::span<T>(values));
}

}  // namespace lumora_polynomial
