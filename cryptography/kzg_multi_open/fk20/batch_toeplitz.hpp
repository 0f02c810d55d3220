#pragma once

// Sum of k Toeplitz-matrix-by-G1-vector products, sum_i T_i * x_i, with the
// vectors x_i fixed at construction and the matrices given per call.
//
// Each T_i is embedded in a 2m x 2m circulant C_i, so C_i * (x_i || 0^m) is a
// cyclic convolution whose first m entries are T_i * x_i. After a 2m-point
// FFT the convolution is a pointwise product; the G1 transforms X_i of the
// fixed vectors are computed once, and transposing them lets every frequency
// j sum its k products in one fixed-base MSM: Y_j = sum_i C_i[j] * X_i[j].
// One inverse G1 FFT of Y then yields the m result points. Its 1/2m factor
// is a G1 scalar multiplication per point, applied only to the m points kept
// (ifft_g1_truncated), not to the m the product drops.

#include <blst.h>

#include <cstdint>
#include <span>
#include <vector>

#include "common/stop.hpp"
#include "cryptography/bls12_381/fixed_base_msm.hpp"
#include "cryptography/kzg_multi_open/fk20/toeplitz.hpp"
#include "cryptography/polynomial/domain.hpp"

namespace lumora_multi_open {

using lumora_bls12_381::PrecomputeMode;

// Immutable after construction; concurrent products need no lock.
struct BatchToeplitzMatrixVecMul {
  std::vector<lumora_bls12_381::FixedBaseMSM> fixed_base_msms;  // one per frequency, 2m
  lumora_polynomial::Domain circulant_domain;                   // 2m points
  uint64_t num_vectors;                                         // k
  uint64_t vector_len;                                          // m

  // vectors: k lists of m affine points, m a power of two. Stops on an empty
  // list, on lists of different lengths, or when m is not a power of two.
  BatchToeplitzMatrixVecMul(std::span<const std::vector<blst_p1_affine>> vectors,
                            PrecomputeMode precompute);

  // y[a] = sum_i sum_b T_i[a][b] * x_i[b] for a < m, as Jacobian points.
  // Exactly k matrices of size m x m.
  std::vector<blst_p1> sum_matrix_vector_mul(std::vector<ToeplitzMatrix> matrices) const;
};

// Rows in, columns out: column j holds element j of every row in row order.
// A row longer than the first stops the process.
template <class T>
std::vector<std::vector<T>> transpose(std::vector<std::vector<T>> rows) {
  std::vector<std::vector<T>> columns;
  if (rows.empty() || rows[0].empty()) return columns;
  const size_t num_columns = rows[0].size();
  columns.resize(num_columns);
  for (auto& column : columns) column.reserve(rows.size());
  for (auto& row : rows) {
    if (row.size() > num_columns) lumora::stop_index_out_of_bounds(num_columns, num_columns);
    for (size_t j = 0; j < row.size(); ++j) columns[j].push_back(std::move(row[j]));
  }
  return columns;
}

}  // namespace lumora_multi_open
