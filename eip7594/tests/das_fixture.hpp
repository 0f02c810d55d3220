#pragma once

// Shared fixtures of the context tests: one context of each kind per test
// process, reproducible blobs and the byte views the operations take.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eip7594/das_context.hpp"

namespace lumora_das_testing {

using lumora::Bytes48Ref;
using lumora::CellRef;
using lumora_serialization::BYTES_PER_BLOB;
using lumora_serialization::BYTES_PER_CELL;
using lumora_serialization::CELLS_PER_EXT_BLOB;

// Built on first use, once per process.
const lumora::DASContext& plain_context();
const lumora::DASContext& table_context();
const lumora::DASContext& context(bool use_precomp);

// The scalar-field modulus r, big-endian.
std::array<uint8_t, 32> modulus_bytes();

using Blob = std::vector<uint8_t>;  // BYTES_PER_BLOB bytes, on the heap

// Canonical random field elements, the same for the same seed.
Blob random_blob(uint64_t seed);
Blob zero_blob();
lumora::BlobRef blob_ref(const Blob& blob);

// A blob with its commitment, cells and proofs, computed once per seed.
struct ExtendedBlob {
  Blob blob;
  lumora::KZGCommitment commitment;
  lumora::CellsAndProofs cells_and_proofs;
};
const ExtendedBlob& extended_blob(uint64_t seed);

std::vector<CellRef> cell_refs(const lumora::Cells& cells);
std::vector<CellRef> cell_refs(const lumora::Cells& cells, std::span<const uint64_t> indices);

// Cell and proof bytes, for equality checks with readable failures.
std::vector<std::vector<uint8_t>> cell_bytes(const lumora::Cells& cells);
std::vector<std::vector<uint8_t>> proof_bytes(const lumora::KZGProofs& proofs);

// "Ok" or the error's debug text.
template <class T>
std::string outcome(const lumora::LumoraResult<T>& result) {
  return result.has_value() ? "Ok" : lumora::debug_string(result.error());
}

}  // namespace lumora_das_testing
