#include "cryptography/kzg_single_open/prover.hpp"

#include <algorithm>
#include <vector>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/lincomb.hpp"

namespace lumora_single_open {

Prover::Prover(std::span<const blst_p1_affine> g1_points)
    : domain(4096), commit_key(std::vector<blst_p1_affine>(g1_points.begin(), g1_points.end())) {}

std::pair<blst_p1_affine, blst_fr> Prover::compute_kzg_proof(std::span<const blst_fr> polynomial,
                                                             const blst_fr& z) const {
  // Synthetic division by (X - z), highest degree first: t_i = c_i + z * t_(i+1).
  // t_0 = p(z), and t_(j+1) is coefficient j of the quotient.
  std::vector<blst_fr> quotient;
  quotient.reserve(polynomial.size());
  blst_fr carry = lumora_bls12_381::fr_zero();
  for (size_t i = polynomial.size(); i-- > 0;) {
    const blst_fr t = lumora_bls12_381::fr_add(polynomial[i], carry);
    quotient.push_back(t);
    carry = lumora_bls12_381::fr_mul(z, t);
  }
  // Fixed text: callers match it exactly.
  if (quotient.empty()) lumora::stop("!quotient.is_empty()");
  const blst_fr y = quotient.back();
  quotient.pop_back();
  std::reverse(quotient.begin(), quotient.end());

  const auto proof = lumora_bls12_381::lincomb::g1_lincomb(
      lumora::checked_prefix(commit_key.g1s, quotient.size()), quotient);
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(proof.has_value(), "commit_key.g1s[..quotient.len()].len() == quotient.len()");
  return {lumora_bls12_381::p1_to_affine(*proof), y};
}

}  // namespace lumora_single_open
