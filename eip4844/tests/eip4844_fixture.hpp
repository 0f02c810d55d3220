#pragma once

// Shared pieces of the EIP-4844 tests: one context per test process (without
// window tables; no EIP-4844 operation reads them), reproducible blobs and
// the byte views the operations take.

#include <cstdint>
#include <string>
#include <vector>

#include "common/debug_string.hpp"
#include "eip7594/das_context.hpp"

namespace eip4844_testing {

using Bytes = std::vector<uint8_t>;

// Built on first use.
const lumora::DASContext& context();

// BYTES_PER_BLOB bytes on the heap; every element canonical, the same for the same seed.
Bytes random_blob(uint64_t seed);

lumora::BlobRef blob_ref(const Bytes& blob);
lumora::Bytes48Ref bytes48(const Bytes& bytes);
lumora::Bytes32Ref bytes32(const Bytes& bytes);

// "Ok" or the error's debug text.
template <class T>
std::string outcome(const lumora::LumoraResult<T>& result) {
  return result.has_value() ? "Ok" : lumora::debug_string(result.error());
}

inline const std::string INVALID_PROOF = "EIP4844(Verifier(InvalidProof))";

}  // namespace eip4844_testing
