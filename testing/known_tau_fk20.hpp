#pragma once

// FK20 at the sizes the library runs it (polynomials of 4096 coefficients,
// 64 points per proof, 8192 points) over the known-tau setup, for the
// multi-opening tests and benchmarks. Header-only; link lumora_multi_open.
// Each object is built on first use only: the window tables are large.

#include <blst.h>

#include <vector>

#include "cryptography/kzg_multi_open/fk20/prover.hpp"
#include "cryptography/kzg_multi_open/fk20/verifier.hpp"
#include "testing/known_tau_setup.hpp"

namespace lumora_testing {

// With window tables of width 8, or without precomputation.
inline const lumora_multi_open::FK20Prover& known_tau_fk20_prover(bool windowed) {
  using lumora_multi_open::CommitKey;
  using lumora_multi_open::FK20Prover;
  using lumora_multi_open::PrecomputeMode;
  if (windowed) {
    static const FK20Prover window(CommitKey(known_tau_setup().g1), 4096, 64, 8192,
                                   PrecomputeMode::window(8));
    return window;
  }
  static const FK20Prover plain(CommitKey(known_tau_setup().g1), 4096, 64, 8192,
                                PrecomputeMode::no_precompute());
  return plain;
}

inline const lumora_multi_open::FK20Verifier& known_tau_fk20_verifier() {
  const KnownTauSetup& setup = known_tau_setup();
  static const lumora_multi_open::FK20Verifier verifier(
      lumora_multi_open::VerificationKey(
          std::vector<blst_p1_affine>(setup.g1.begin(), setup.g1.begin() + 65), setup.g2, 64, 4096),
      8192);
  return verifier;
}

}  // namespace lumora_testing
