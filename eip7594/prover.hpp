#pragma once

// Helpers of the blob operations (commitment, cells, cells with proofs).

#include <blst.h>

#include <vector>

#include "cryptography/polynomial/domain.hpp"
#include "eip7594/das_context.hpp"

namespace lumora::prover {

// The blob's 4096 field elements, or Serialization(CouldNotDeserializeScalar)
// of the first element that is not below the field modulus.
LumoraResult<std::vector<blst_fr>> decode_blob(BlobRef blob);

// Monomial coefficients of the polynomial whose evaluations over the domain,
// in bit-reversed order, are `scalars`.
std::vector<blst_fr> blob_scalars_to_coefficients(const lumora_polynomial::Domain& domain,
                                                  std::vector<blst_fr> scalars);

}  // namespace lumora::prover
