#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "common/stop.hpp"
#include "cryptography/polynomial/bit_reverse.hpp"

namespace lumora_single_open {

// The bit-reversal permutation with the EIP-4844 operations' check, which
// differs from lumora_polynomial::reverse_bit_order: an empty list is left
// alone, and any other length must equal the largest power of two not above
// it (an equality assertion, "assertion `left == right` failed"). The loop is
// lumora_polynomial's.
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
