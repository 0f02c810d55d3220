#pragma once

// FK20: all opening proofs of a polynomial over the cosets of the extended
// domain at once. With h[a] = [H_a(tau)] the commitments of the
// h-polynomials, proof s (natural order) is sum_a nu^(a*s) h[a], one G1 FFT
// over the proof domain, which equals the commitment to the quotient
// (p - I_s) / (X^l - h_s^l) of coset s.

#include <blst.h>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "cryptography/kzg_multi_open/commit_key.hpp"
#include "cryptography/kzg_multi_open/fk20/batch_toeplitz.hpp"
#include "cryptography/polynomial/domain.hpp"

namespace lumora_multi_open {

// The polynomial handed to the prover.
struct ProverInput {
  // Monomial coefficients, lowest degree first.
  struct PolyCoeff {
    std::vector<blst_fr> coefficients;
  };
  // Evaluations over the polynomial domain in bit-reversed order (a blob's scalars).
  struct Data {
    std::vector<blst_fr> values;
  };

  std::variant<PolyCoeff, Data> value;

  ProverInput(PolyCoeff input) : value(std::move(input)) {}  // NOLINT: implicit by design
  ProverInput(Data input) : value(std::move(input)) {}       // NOLINT
};

// Built once, read-only afterwards; any number of threads may prove at once.
struct FK20Prover {
  BatchToeplitzMatrixVecMul batch_toeplitz;
  lumora_polynomial::Domain proof_domain;       // one point per proof
  lumora_polynomial::Domain evaluation_domain;  // the extended evaluations
  lumora_polynomial::Domain polynomial_domain;  // blob evaluations <-> coefficients
  CommitKey commit_key;
  uint64_t points_per_proof;
  uint64_t number_of_points_to_open;

  FK20Prover(CommitKey commit_key, uint64_t polynomial_bound, uint64_t points_per_proof,
             uint64_t number_of_points_to_open, PrecomputeMode mode);

  // (proofs, cells), both in bit-reversed cell order: proof k opens cell k.
  std::pair<std::vector<blst_p1_affine>, std::vector<std::vector<blst_fr>>>
  compute_multi_opening_proofs(ProverInput input) const;

  // The extended evaluations in bit-reversed order, cut into cells.
  std::vector<std::vector<blst_fr>> compute_coset_evaluations(
      std::vector<blst_fr> coefficients) const;
};

}  // namespace lumora_multi_open
