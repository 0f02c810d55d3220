#include "cryptography/kzg_multi_open/fk20/h_poly.hpp"

#include <bit>
#include <string>

#include "common/stop.hpp"

namespace lumora_multi_open {

std::vector<blst_p1> h_polynomial_commitments(const BatchToeplitzMatrixVecMul& batch_toeplitz,
                                              std::span<const blst_fr> coefficients,
                                              uint64_t coset_size) {
  if (!std::has_single_bit(coset_size)) {
    // Fixed text: callers match it exactly.
    lumora::stop("expected coset_size to be a power of two, found " + std::to_string(coset_size));
  }
  const uint64_t n = coefficients.size();
  if (!std::has_single_bit(n)) {
    // Fixed text: callers match it exactly.
    lumora::stop("expected polynomial to have power of 2 number of coefficients. Found " +
                 std::to_string(n));
  }

  // Matrix i, upper triangular with first row [c_{N-1-i}, c_{N-1-i-l}, ...],
  // pairs with setup vector i ([tau^(N-l-1-i-b*l)] at entry b).
  std::vector<blst_fr> reversed(coefficients.rbegin(), coefficients.rend());
  std::vector<std::vector<blst_fr>> parts =
      stride_split(std::span<const blst_fr>(reversed), coset_size);

  std::vector<ToeplitzMatrix> matrices;
  matrices.reserve(parts.size());
  for (auto& part : parts) {
    const blst_fr top_left = lumora::checked_at(part, 0);
    std::vector<blst_fr> col(part.size(), blst_fr{});
    col[0] = top_left;
    matrices.emplace_back(std::move(part), std::move(col));
  }
  return batch_toeplitz.sum_matrix_vector_mul(std::move(matrices));
}

}  // namespace lumora_multi_open
