/*
 * Checks KZG openings of committed polynomials at single points, either one proof at a time or
 * many folded into a random linear combination. The constructor copies three setup points into the
 * verification key. Each check reduces to a product of two pairings tested against the identity
 * through multi_pairings, with the G2 generator negated so that an equality of pairings becomes a
 * product equal to one. Both checks are const and only read the key.
 */
#include "cryptography/kzg_single_open/verifier.hpp"

#include <vector>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/bls12_381/pairings.hpp"

namespace lumora_single_open {

namespace {

using lumora_bls12_381::PreparedG2;

// Setup G1 point 0 and G2 points 0 and 1 become the G1 generator, the G2 generator and [tau]G2.
// checked_at guards each index, so a setup with too few points stops here.
SingleOpenVerificationKey read_key(std::span<const blst_p1_affine> g1_points,
                                   std::span<const blst_p2_affine> g2_points) {
  const blst_p1_affine& g1_generator = lumora::checked_at(g1_points, 0);
  const blst_p2_affine& g2_generator = lumora::checked_at(g2_points, 0);
  const blst_p2_affine& tau_g2 = lumora::checked_at(g2_points, 1);
  return SingleOpenVerificationKey{g2_generator, tau_g2, g1_generator};
}

// With G2 negated, multi_pairings can test e(a, -G2) * e(b, Q) == 1 in place of the equality e(a,
// G2) == e(b, Q).
PreparedG2 prepare_negated(const blst_p2_affine& q) {
  return PreparedG2(lumora_bls12_381::p2_affine_neg(q));
}

// blst multiplies a point by a scalar given as little-endian bytes plus a bit count, so the field
// element is serialized first.
blst_p2 p2_mult(const blst_p2& p, const blst_fr& scalar) {
  const auto bytes = lumora_bls12_381::fr_to_le_bytes(scalar);
  blst_p2 out;
  blst_p2_mult(&out, &p, bytes.data(), lumora_bls12_381::SCALAR_BITS);
  return out;
}

}  // namespace

Verifier::Verifier(std::span<const blst_p1_affine> g1_points,
                   std::span<const blst_p2_affine> g2_points)
    : domain(4096), verification_key(read_key(g1_points, g2_points)) {}

lumora::Result<void, SingleOpenVerifierError> Verifier::verify_kzg_proof(
    const blst_p1_affine& commitment, const blst_fr& z, const blst_fr& y,
    const blst_p1_affine& proof) const {
  const SingleOpenVerificationKey& vk = verification_key;

  // commitment - [y]G1
  blst_p1 lhs = lumora_bls12_381::p1_mult(lumora_bls12_381::p1_from_affine(vk.g1_generator), y);
  // Negating [y]G1 before adding the commitment gives C - [y]G1. This is the commitment to p(X) -
  // y, which vanishes at z when y = p(z).
  blst_p1_cneg(&lhs, true);
  blst_p1_add_or_double_affine(&lhs, &lhs, &commitment);
  const blst_p1_affine lhs_affine = lumora_bls12_381::p1_to_affine(lhs);

  // [tau]G2 - [z]G2
  blst_p2 g2;
  blst_p2_from_affine(&g2, &vk.g2_generator);
  // [z]G2 is negated and then added to [tau]G2, giving [tau - z]G2, the commitment to the divisor
  // X - z.
  blst_p2 rhs = p2_mult(g2, z);
  blst_p2_cneg(&rhs, true);
  blst_p2_add_or_double_affine(&rhs, &rhs, &vk.tau_g2);
  blst_p2_affine rhs_affine;
  blst_p2_to_affine(&rhs_affine, &rhs);

  // Passes when e(C - [y]G1, G2) = e(proof, [tau - z]G2), that is, when the proof commits to (p(X)
  // - y) / (X - z).
  if (!lumora_bls12_381::multi_pairings(lhs_affine, prepare_negated(vk.g2_generator), proof,
                                        PreparedG2(rhs_affine))) {
    return lumora::Err{single_open_verifier_error::InvalidProof{}};
  }
  return {};
}

lumora::Result<void, SingleOpenVerifierError> Verifier::verify_kzg_proof_batch(
    std::span<const blst_p1_affine> commitments, std::span<const blst_fr> zs,
    std::span<const blst_fr> ys, std::span<const blst_p1_affine> proofs,
    std::span<const blst_fr> r_powers) const {
  const size_t n = commitments.size();
  if (!(n == zs.size() && n == ys.size() && n == proofs.size() && n == r_powers.size())) {
    // Fixed text: callers match it exactly.
    lumora::stop(
        "assertion failed: commitments.len() == zs.len() && commitments.len() == ys.len() &&\n"
        "        commitments.len() == proofs.len() &&\n"
        "    commitments.len() == r_powers.len()");
  }
  const SingleOpenVerificationKey& vk = verification_key;

  // sum r^i (C_i - [y_i]G1 + [z_i]proof_i) = [tau] sum r^i proof_i when every proof holds.
  std::vector<blst_p1_affine> points;
  // Points and scalars are laid out in matching order, 2n + 1 of each. For n = 2 the points are
  // [C0, C1, G1, P0, P1] and the scalars are [1, r, -(y0 + r y1), z0, r z1].
  points.reserve(2 * n + 1);
  points.insert(points.end(), commitments.begin(), commitments.end());
  points.push_back(vk.g1_generator);
  points.insert(points.end(), proofs.begin(), proofs.end());

  std::vector<blst_fr> scalars;
  scalars.reserve(2 * n + 1);
  scalars.insert(scalars.end(), r_powers.begin(), r_powers.end());
  // Every y term multiplies the same G1, so all of them fold into one scalar at index n instead of
  // adding n extra points.
  blst_fr sum_ry = lumora_bls12_381::fr_zero();
  for (size_t i = 0; i < n; ++i) {
    sum_ry = lumora_bls12_381::fr_add(sum_ry, lumora_bls12_381::fr_mul(r_powers[i], ys[i]));
  }
  scalars.push_back(lumora_bls12_381::fr_neg(sum_ry));
  for (size_t i = 0; i < n; ++i) {
    scalars.push_back(lumora_bls12_381::fr_mul(r_powers[i], zs[i]));
  }

  const auto combined = lumora_bls12_381::lincomb::g1_lincomb(points, scalars);
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(combined.has_value(), "points.len() == scalars.len()");
  // This is the other side of the identity: sum r^i proof_i, paired with [tau]G2.
  const auto combined_proofs = lumora_bls12_381::lincomb::g1_lincomb(proofs, r_powers);
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(combined_proofs.has_value(), "proofs.len() == r_powers.len()");

  if (!lumora_bls12_381::multi_pairings(
          lumora_bls12_381::p1_to_affine(*combined), prepare_negated(vk.g2_generator),
          lumora_bls12_381::p1_to_affine(*combined_proofs), PreparedG2(vk.tau_g2))) {
    return lumora::Err{single_open_verifier_error::InvalidProof{}};
  }
  return {};
}

}  // namespace lumora_single_open
