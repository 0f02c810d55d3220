/*
 * Builds the EIP-4844 single-point prover from every G1 point of the setup, and the verifier from
 * only the first G1 point and the first two G2 points.
 */
#include "eip4844/trusted_setup.hpp"

#include <span>

#include "common/stop.hpp"

namespace eip4844 {

lumora_single_open::Prover single_open_prover(const lumora_trusted_setup::TrustedSetup& setup) {
  return lumora_single_open::Prover(setup.g1_monomial);
}

lumora_single_open::Verifier single_open_verifier(const lumora_trusted_setup::TrustedSetup& setup) {
  return lumora_single_open::Verifier(lumora::checked_prefix(setup.g1_monomial, 1),
                                      lumora::checked_prefix(setup.g2_monomial, 2));
}

}  // namespace eip4844
