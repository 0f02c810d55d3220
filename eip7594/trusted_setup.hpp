#pragma once

// Which setup points the cell verifier keeps.

#include "cryptography/kzg_multi_open/verification_key.hpp"
#include "trusted_setup/trusted_setup.hpp"

namespace lumora {

// Every G2 point and as many G1 points as there are G2 points (65 of each for
// the embedded setup), with cells of FIELD_ELEMENTS_PER_CELL points over
// polynomials below FIELD_ELEMENTS_PER_BLOB coefficients. A setup with more
// G2 than G1 points stops the process.
lumora_multi_open::VerificationKey fk20_verification_key(
    const lumora_trusted_setup::TrustedSetup& setup);

}  // namespace lumora
