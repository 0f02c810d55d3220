#pragma once

// Byte forms of field elements, blobs, cells and compressed G1 points.
// Decoding is strict: a field element must already be canonical and a point
// must decompress, lie on the curve and lie in the prime-order subgroup. List
// decoders report the first bad item in input order and return nothing partial.

#include <blst.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "serialization/constants.hpp"
#include "serialization/errors.hpp"

namespace lumora_serialization {

// Views of caller memory; list decoders take spans of them so that foreign
// callers' buffers are read in place.
using Bytes32Ref = std::span<const uint8_t, BYTES_PER_FIELD_ELEMENT>;
using Bytes48Ref = std::span<const uint8_t, BYTES_PER_G1_POINT>;
using CellRef = std::span<const uint8_t, BYTES_PER_CELL>;
using BlobRef = std::span<const uint8_t, BYTES_PER_BLOB>;

using SerializedScalar = std::array<uint8_t, BYTES_PER_FIELD_ELEMENT>;
using KZGCommitment = std::array<uint8_t, BYTES_PER_COMMITMENT>;
using KZGProof = std::array<uint8_t, BYTES_PER_PROOF>;
// An encoded cell owns its own heap buffer.
using Cell = std::unique_ptr<std::array<uint8_t, BYTES_PER_CELL>>;

using Cells = std::array<Cell, CELLS_PER_EXT_BLOB>;
using KZGProofs = std::array<KZGProof, CELLS_PER_EXT_BLOB>;

// Entry i of `proofs` is the proof of cell i.
struct CellsAndProofs {
  Cells cells;
  KZGProofs proofs;
};

template <class T>
using SerializationResult = lumora::Result<T, errors::Error>;

// 32 big-endian bytes below the scalar-field modulus; larger values are
// rejected, never reduced.
SerializationResult<blst_fr> deserialize_scalar(Bytes32Ref bytes);
SerializedScalar serialize_scalar(const blst_fr& scalar);

// One field element per whole 32-byte chunk of `bytes` (a blob or a cell).
SerializationResult<std::vector<blst_fr>> deserialize_blob_to_scalars(
    std::span<const uint8_t> bytes);

// Decompression, curve and subgroup tests; the point at infinity passes.
SerializationResult<blst_p1_affine> deserialize_compressed_g1(Bytes48Ref bytes);
SerializationResult<std::vector<blst_p1_affine>> deserialize_compressed_g1_points(
    std::span<const Bytes48Ref> points);

// Each cell decodes to FIELD_ELEMENTS_PER_CELL field elements.
SerializationResult<std::vector<std::vector<blst_fr>>> deserialize_cells(
    std::span<const CellRef> cells);

// Encodes the first CELLS_PER_EXT_BLOB cosets; each must hold exactly
// FIELD_ELEMENTS_PER_CELL elements. Fewer cosets (or proofs) stop the process.
Cells serialize_cells(std::span<const std::vector<blst_fr>> cosets);
CellsAndProofs serialize_cells_and_proofs(std::span<const std::vector<blst_fr>> cosets,
                                          std::span<const blst_p1_affine> proofs);

}  // namespace lumora_serialization
