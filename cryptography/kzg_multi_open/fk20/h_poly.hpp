#pragma once

#include <blst.h>

#include <cstdint>
#include <span>
#include <vector>

#include "cryptography/kzg_multi_open/fk20/batch_toeplitz.hpp"

namespace lumora_multi_open {

// k lists; list i holds the elements at positions i, i + k, i + 2k, ... in order.
template <class T>
std::vector<std::vector<T>> stride_split(std::span<const T> values, size_t k) {
  std::vector<std::vector<T>> parts(k);
  for (size_t i = 0; i < k; ++i) {
    if (i < values.size()) parts[i].reserve((values.size() - i + k - 1) / k);
    for (size_t t = i; t < values.size(); t += k) parts[i].push_back(values[t]);
  }
  return parts;
}

// Commitments [H_a(tau)] for a < N / coset_size, where
// H_a(X) = sum_{j >= l(a+1)} c_j X^(j - l(a+1)), l = coset_size: the FK20
// h-polynomials of the coefficients c (N of them, a power of two), as one
// batch of upper-triangular Toeplitz products against the setup vectors.
std::vector<blst_p1> h_polynomial_commitments(const BatchToeplitzMatrixVecMul& batch_toeplitz,
                                              std::span<const blst_fr> coefficients,
                                              uint64_t coset_size);

}  // namespace lumora_multi_open
