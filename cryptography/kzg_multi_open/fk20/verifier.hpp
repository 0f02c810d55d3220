#pragma once

// Batch verification of cell openings with one check of two pairings. Each
// opening i claims p_i = I_i on coset k_i, with proof pi_i = [q_i(tau)] and
// p_i - I_i = q_i (X^l - h_k^l). The per-opening identities
//   e(pi_i, [tau^l]G2) = e(C_i - [I_i(tau)] + h_k^l pi_i, G2)
// are folded with powers of a challenge r drawn from a transcript of every
// input.

#include <blst.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "cryptography/bls12_381/pairings.hpp"
#include "cryptography/kzg_multi_open/fk20/errors.hpp"
#include "cryptography/kzg_multi_open/verification_key.hpp"
#include "cryptography/polynomial/domain.hpp"

namespace lumora_multi_open {

// Built once, read-only afterwards; concurrent verifications need no lock.
struct FK20Verifier {
  VerificationKey verification_key;
  std::vector<blst_fr> coset_shifts;  // h_k = w^rev(k)
  lumora_polynomial::Domain coset_domain;
  lumora_bls12_381::PreparedG2 tau_pow_coset_size_g2;
  lumora_bls12_381::PreparedG2 neg_g2_generator;
  std::vector<blst_fr> coset_shifts_pow_coset_size;                    // h_k^l
  std::vector<std::pair<blst_fr, blst_fr>> coset_shifts_and_inverses;  // (h_k, 1/h_k)

  FK20Verifier(VerificationKey verification_key, uint64_t number_of_points_to_open);

  // Opening i: cosets[i] holds the values, in bit-reversed order, of the
  // polynomial committed to by row_commitments[commitment_indices[i]] on coset
  // cell_indices[i], and proofs[i] is its proof. Counts must agree and every
  // index must be in range (the caller validates both).
  lumora::Result<void, FK20VerifierError> verify_multi_opening(
      std::span<const blst_p1_affine> row_commitments, std::span<const uint64_t> commitment_indices,
      std::span<const uint64_t> cell_indices, std::span<const std::vector<blst_fr>> cosets,
      std::span<const blst_p1_affine> proofs) const;

  // The Fiat-Shamir transcript of a batch: "RCKZGCBATCH__V1_", the bound,
  // coset size and both counts big-endian, the compressed commitments, then
  // per opening both indices, the values and the compressed proof.
  std::vector<uint8_t> cell_batch_transcript(std::span<const blst_p1_affine> row_commitments,
                                             std::span<const uint64_t> commitment_indices,
                                             std::span<const uint64_t> cell_indices,
                                             std::span<const std::vector<blst_fr>> cosets,
                                             std::span<const blst_p1_affine> proofs) const;

  // SHA-256 of the transcript reduced to a field element.
  blst_fr compute_cell_batch_challenge(std::span<const blst_p1_affine> row_commitments,
                                       std::span<const uint64_t> commitment_indices,
                                       std::span<const uint64_t> cell_indices,
                                       std::span<const std::vector<blst_fr>> cosets,
                                       std::span<const blst_p1_affine> proofs) const;
};

}  // namespace lumora_multi_open
