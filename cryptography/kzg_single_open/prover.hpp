#pragma once

#include <blst.h>

#include <span>
#include <utility>

#include "cryptography/kzg_multi_open/commit_key.hpp"
#include "cryptography/polynomial/domain.hpp"

namespace lumora_single_open {

// Proves the value of a polynomial at one point. Immutable after construction.
struct Prover {
  lumora_polynomial::Domain domain;  // 4096 points; used by the callers' transforms
  lumora_multi_open::CommitKey commit_key;

  // Keeps its own copy of every setup G1 point, [tau^i]G1.
  explicit Prover(std::span<const blst_p1_affine> g1_points);

  // (proof, y) with y = p(z) and proof = [q(tau)]G1 for q = (p(X) - y) / (X - z).
  // polynomial: monomial coefficients, constant term first; not empty and at
  // most len(g1s) + 1 of them (the process stops otherwise).
  std::pair<blst_p1_affine, blst_fr> compute_kzg_proof(std::span<const blst_fr> polynomial,
                                                       const blst_fr& z) const;
};

}  // namespace lumora_single_open
