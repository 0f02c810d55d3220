#include "cryptography/kzg_multi_open/fk20/batch_toeplitz.hpp"

#include <algorithm>
#include <bit>
#include <optional>

#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/polynomial/fft.hpp"

namespace lumora_multi_open {

using lumora_bls12_381::FixedBaseMSM;

namespace {

uint64_t checked_vector_len(std::span<const std::vector<blst_p1_affine>> vectors) {
  const uint64_t m = lumora::checked_at(vectors, 0).size();
  for (const auto& v : vectors) {
    // Fixed text: callers match it exactly.
    LUMORA_EXPECT(v.size() == m, "expected all vectors to be the same length");
  }
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(std::has_single_bit(m), "expected the size of the vector to be a power of two");
  return m;
}

}  // namespace

BatchToeplitzMatrixVecMul::BatchToeplitzMatrixVecMul(
    std::span<const std::vector<blst_p1_affine>> vectors, PrecomputeMode precompute)
    : circulant_domain(2 * checked_vector_len(vectors)),
      num_vectors(vectors.size()),
      vector_len(vectors[0].size()) {
  const size_t k = vectors.size();

  // X_i = FFT_2m(x_i || 0^m), affine.
  std::vector<std::vector<blst_p1_affine>> transformed(k);
  lumora_bls12_381::parallel_for(size_t{0}, k, [&](size_t i) {
    std::vector<blst_p1> points(vectors[i].size());
    for (size_t b = 0; b < points.size(); ++b) blst_p1_from_affine(&points[b], &vectors[i][b]);
    points = circulant_domain.fft_g1(std::move(points));
    transformed[i] = lumora_bls12_381::g1_batch_normalize(points);
  });

  // Column j = [X_0[j], ..., X_{k-1}[j]]: the generators of frequency j.
  std::vector<std::vector<blst_p1_affine>> columns = transpose(std::move(transformed));
  std::vector<std::optional<FixedBaseMSM>> msms(columns.size());
  lumora_bls12_381::parallel_for(size_t{0}, columns.size(), [&](size_t j) {
    msms[j].emplace(std::move(columns[j]), precompute);
  });
  fixed_base_msms.reserve(msms.size());
  for (auto& msm : msms) fixed_base_msms.push_back(std::move(*msm));
}

std::vector<blst_p1> BatchToeplitzMatrixVecMul::sum_matrix_vector_mul(
    std::vector<ToeplitzMatrix> matrices) const {
  // Fixed text: callers match it exactly.
  lumora::assert_eq(matrices.size(), num_vectors,
                    "expected the number of matrices to be the same as the number of vectors");

  // C_i = FFT_2m(first column of the circulant embedding of T_i).
  std::vector<std::vector<blst_fr>> spectra(matrices.size());
  lumora_bls12_381::parallel_for(size_t{0}, matrices.size(), [&](size_t i) {
    CirculantMatrix circulant = CirculantMatrix::from_toeplitz(std::move(matrices[i]));
    spectra[i] = circulant_domain.fft_scalars(std::move(circulant.first_column));
  });

  // Y_j = sum_i C_i[j] * X_i[j].
  std::vector<std::vector<blst_fr>> columns = transpose(std::move(spectra));
  const size_t frequencies = std::min(fixed_base_msms.size(), columns.size());
  std::vector<blst_p1> y(frequencies);
  lumora_bls12_381::parallel_for(size_t{0}, frequencies, [&](size_t j) {
    y[j] = fixed_base_msms[j].msm(std::move(columns[j]));
  });

  // y[a] = (1/2m) sum_j Y_j w^(-aj) for a < m: only the kept points are scaled.
  return circulant_domain.ifft_g1_truncated(std::move(y), vector_len);
}

}  // namespace lumora_multi_open
