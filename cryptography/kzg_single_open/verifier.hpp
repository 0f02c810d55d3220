#pragma once

#include <blst.h>

#include <span>

#include "common/result.hpp"
#include "cryptography/kzg_single_open/errors.hpp"
#include "cryptography/polynomial/domain.hpp"

namespace lumora_single_open {

// The three setup points a single-point check needs; none is prepared in advance.
struct SingleOpenVerificationKey {
  blst_p2_affine g2_generator;  // setup G2 point 0
  blst_p2_affine tau_g2;        // setup G2 point 1, [tau]G2
  blst_p1_affine g1_generator;  // setup G1 point 0
};

// Checks single-point KZG proofs. Immutable after construction. The caller has
// validated every point (on the curve, in the subgroup); nothing is tested here.
struct Verifier {
  lumora_polynomial::Domain domain;  // 4096 points; used by the callers
  SingleOpenVerificationKey verification_key;

  // Takes G1 point 0, G2 points 0 and 1; fewer points stop the process.
  Verifier(std::span<const blst_p1_affine> g1_points, std::span<const blst_p2_affine> g2_points);

  // Ok when e(commitment - [y]G1, -G2) * e(proof, [tau]G2 - [z]G2) == 1, else InvalidProof.
  lumora::Result<void, SingleOpenVerifierError> verify_kzg_proof(const blst_p1_affine& commitment,
                                                                 const blst_fr& z, const blst_fr& y,
                                                                 const blst_p1_affine& proof) const;

  // All proofs at once, combined with r_powers = [1, r, ..., r^(n-1)] for a
  // random r the caller chose (not checked). The five lists must have equal
  // length (the process stops otherwise); an empty batch is Ok.
  lumora::Result<void, SingleOpenVerifierError> verify_kzg_proof_batch(
      std::span<const blst_p1_affine> commitments, std::span<const blst_fr> zs,
      std::span<const blst_fr> ys, std::span<const blst_p1_affine> proofs,
      std::span<const blst_fr> r_powers) const;
};

}  // namespace lumora_single_open
