#include "eip7594/trusted_setup.hpp"

#include <string>
#include <vector>

#include "common/stop.hpp"
#include "serialization/constants.hpp"

namespace lumora {

lumora_multi_open::VerificationKey fk20_verification_key(
    const lumora_trusted_setup::TrustedSetup& setup) {
  std::vector<blst_p2_affine> g2s = setup.g2_monomial;
  const size_t num_g1 = g2s.size();
  if (num_g1 > setup.g1_monomial.size()) {
    stop("range end index " + std::to_string(num_g1) + " out of range for slice of length " +
         std::to_string(setup.g1_monomial.size()));
  }
  std::vector<blst_p1_affine> g1s(setup.g1_monomial.begin(),
                                  setup.g1_monomial.begin() + static_cast<ptrdiff_t>(num_g1));
  return lumora_multi_open::VerificationKey(std::move(g1s), std::move(g2s),
                                            lumora_serialization::FIELD_ELEMENTS_PER_CELL,
                                            lumora_serialization::FIELD_ELEMENTS_PER_BLOB);
}

}  // namespace lumora
