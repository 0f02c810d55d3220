#pragma once

// Blobs with everything the library computes from them, for targets that
// need genuine cells, proofs and commitments to mutate, and the rules that
// say whether a (possibly mutated) item is still genuine.

#include <cstdint>
#include <vector>

#include "fuzz_support.hpp"

namespace lumora_fuzz {

using c_api_testing::Extended;

// Computes through the C interface; any error fails the run. The blob must
// be canonical.
Extended extend(const Bytes& blob);

// The zero blob, a constant blob and two random ones, computed on first use.
const std::vector<Extended>& known_blobs();
const Extended& pick_known(FuzzedDataProvider& data);

// All 32-byte elements equal.
bool is_constant(const Bytes& elements);

// Whether the pairing check must accept these (all already valid) items:
// they are the known blob's own, or they open a constant polynomial c (its
// commitment is c*G, every cell holds c, every proof is the identity).
bool genuine_cell(const Bytes& commitment, uint64_t index, const Bytes& cell, const Bytes& proof);
bool genuine_blob_proof(const Bytes& blob, const Bytes& commitment, const Bytes& proof);

// Changes one element of a blob or cell to another value (canonical or not).
void patch_element(FuzzedDataProvider& data, Bytes& elements);

}  // namespace lumora_fuzz
