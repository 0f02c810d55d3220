#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "common/stop.hpp"
#include "cryptography/polynomial/fft.hpp"

namespace lumora_single_open {

// In-place bit-reversal permutation for the EIP-4844 operations. An empty list
// is left alone; any other length must be a power of two (an equality
// assertion between n and the largest power of two not above n).
template <class T>
void reverse_bit_order(std::span<T> values) {
  const uint64_t n = values.size();
  if (n == 0) return;
  lumora::assert_eq(n, std::bit_floor(n));
  lumora_polynomial::bit_reverse_permute(values);
}

template <class T>
void reverse_bit_order(std::vector<T>& values) {
  reverse_bit_order(std::span<T>(values));
}

}  // namespace lumora_single_open
