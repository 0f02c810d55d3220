#pragma once

// Which setup points the single-point prover and verifier keep.

#include "cryptography/kzg_single_open/prover.hpp"
#include "cryptography/kzg_single_open/verifier.hpp"
#include "trusted_setup/trusted_setup.hpp"

namespace eip4844 {

// A prover over its own copy of every G1 point, [tau^i]G1.
lumora_single_open::Prover single_open_prover(const lumora_trusted_setup::TrustedSetup& setup);

// A verifier keeping G1[0], G2[0] and G2[1] (the generators and [tau]G2). A
// setup without them stops the process.
lumora_single_open::Verifier single_open_verifier(const lumora_trusted_setup::TrustedSetup& setup);

}  // namespace eip4844
