#pragma once

// The decoding step the blob operations (commitment, cells, cells with proofs) share.

#include <blst.h>

#include <vector>

#include "eip7594/das_context.hpp"

namespace lumora::prover {

// The blob's 4096 field elements, or Serialization(CouldNotDeserializeScalar)
// of the first element that is not below the field modulus.
LumoraResult<std::vector<blst_fr>> decode_blob(BlobRef blob);

}  // namespace lumora::prover
