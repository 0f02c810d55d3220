/*
 * Builds the cell verifier's key from a trusted setup: every G2 monomial point, and the G1 points
 * cut down to as many as there are G2 points.
 */
#include "eip7594/trusted_setup.hpp"

#include <vector>

#include "common/stop.hpp"
#include "serialization/constants.hpp"

namespace lumora {

lumora_multi_open::VerificationKey fk20_verification_key(
    const lumora_trusted_setup::TrustedSetup& setup) {
  // Copied, since the setup is only borrowed as const.
  std::vector<blst_p2_affine> g2s = setup.g2_monomial;
  const auto g1_prefix = checked_prefix(setup.g1_monomial, g2s.size());
  std::vector<blst_p1_affine> g1s(g1_prefix.begin(), g1_prefix.end());
  return lumora_multi_open::VerificationKey(std::move(g1s), std::move(g2s),
                                            lumora_serialization::FIELD_ELEMENTS_PER_CELL,
                                            lumora_serialization::FIELD_ELEMENTS_PER_BLOB);
}

}  // namespace lumora
