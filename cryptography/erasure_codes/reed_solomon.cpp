#include "cryptography/erasure_codes/reed_solomon.hpp"

#include <tbb/blocked_range.h>

#include <span>

#include "common/stop.hpp"
#include "cryptography/bls12_381/batch_inversion.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/polynomial/poly_coeff.hpp"

namespace lumora_erasure_codes {

namespace {

// Entry-wise products run in parallel runs of this many entries.
constexpr size_t POINTWISE_RUN = 1024;

template <class Body>
void pointwise(size_t n, const Body& body) {
  lumora_bls12_381::parallel_for(tbb::blocked_range<size_t>(0, n, POINTWISE_RUN),
                                 [&](const tbb::blocked_range<size_t>& r) {
                                   for (size_t i = r.begin(); i != r.end(); ++i) body(i);
                                 });
}

}  // namespace

using lumora_bls12_381::fr_from_u64;
using lumora_bls12_381::fr_is_zero;
using lumora_bls12_381::fr_mul;

ReedSolomon::ReedSolomon()
    : evaluation_domain(8192),
      block_domain(128),
      expansion_factor(2),
      poly_len(4096),
      num_blocks(128),
      points_per_block(64),
      coset_gen(fr_from_u64(7)),
      coset_gen_inv(lumora_bls12_381::fr_inverse(coset_gen)) {
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(!fr_is_zero(coset_gen_inv), "cosets should be non-zero");
}

// With Z the vanishing polynomial of the missing positions and P the wanted
// polynomial, the known evaluations give P*Z everywhere on the domain (Z is
// zero where P is unknown), so an inverse FFT yields P*Z exactly (its degree is
// below 8192). Dividing by Z pointwise on the coset 7*<w>, where Z has no root,
// and interpolating back gives P.
lumora::Result<std::vector<blst_fr>, ReedSolomonError> ReedSolomon::recover_polynomial_coefficient(
    std::vector<blst_fr> codeword, std::vector<uint64_t> missing) const {
  for (const uint64_t b : missing) {
    if (b >= num_blocks) {
      return lumora::Err{reed_solomon_error::InvalidBlockIndex{b, num_blocks}};
    }
  }
  const uint64_t max_erasures = (expansion_factor - 1) * poly_len / points_per_block;
  const uint64_t m = missing.size();
  if (m > max_erasures) {
    return lumora::Err{reed_solomon_error::TooManyBlockErasures{m, max_erasures}};
  }
  if (m == num_blocks) {
    // Fixed text: callers match it exactly.
    lumora::stop(
        "all of the blocks are missing. This should have been checked by the caller of this "
        "method");
  }

  std::vector<blst_fr> missing_roots;
  missing_roots.reserve(m);
  for (const uint64_t b : missing) missing_roots.push_back(block_domain.roots[b]);
  const std::vector<blst_fr> z = lumora_polynomial::vanishing_poly(missing_roots);

  // Z(X) = z(X^64): zero exactly at the positions of the missing blocks.
  const uint64_t n = evaluation_domain.size();
  std::vector<blst_fr> vanishing(n, lumora_bls12_381::fr_zero());
  for (size_t i = 0; i < z.size(); ++i) vanishing[points_per_block * i] = z[i];

  // (P*Z)(7 w^k) and 1 / Z(7 w^k) depend only on Z and the codeword, not on
  // each other: the second (with its sequential shared inversion) is worked
  // out beside the three transforms of the first.
  std::vector<blst_fr> quotient;
  std::vector<blst_fr> vanishing_on_coset;
  lumora_bls12_381::parallel_invoke(
      [&] {
        std::vector<blst_fr> vanishing_evals = evaluation_domain.fft_scalars(vanishing);
        codeword.resize(n, lumora_bls12_381::fr_zero());
        pointwise(n,
                  [&](size_t j) { vanishing_evals[j] = fr_mul(vanishing_evals[j], codeword[j]); });
        codeword = {};
        std::vector<blst_fr> pz_coeffs = evaluation_domain.ifft_scalars(std::move(vanishing_evals));
        quotient = evaluation_domain.coset_fft_scalars(std::move(pz_coeffs), coset_gen);
      },
      [&] {
        // Z has no root on the coset: 7^64 is not a 128-th root of unity.
        vanishing_on_coset = evaluation_domain.coset_fft_scalars(vanishing, coset_gen);
        lumora_bls12_381::batch_inverse(std::span<blst_fr>(vanishing_on_coset));
      });
  vanishing = {};
  pointwise(n, [&](size_t k) { quotient[k] = fr_mul(quotient[k], vanishing_on_coset[k]); });
  vanishing_on_coset = {};

  // Coefficients of Q(X) = P(7 X): those of P are q_i 7^-i.
  std::vector<blst_fr> coeffs = evaluation_domain.ifft_scalars(std::move(quotient));
  lumora_polynomial::scale_by_powers(coeffs, coset_gen_inv, coeffs);

  for (uint64_t i = poly_len; i < coeffs.size(); ++i) {
    if (!fr_is_zero(coeffs[i])) {
      return lumora::Err{reed_solomon_error::PolynomialHasInvalidLength{coeffs.size(), poly_len}};
    }
  }
  coeffs.resize(poly_len);
  return coeffs;
}

}  // namespace lumora_erasure_codes
