/*
 * Defines the byte and element counts of the serialised forms, derived from a few base sizes, with
 * static_asserts pinning the derived totals.
 */
#pragma once

// Sizes of the byte forms exchanged with callers, shared by every component
// above the cryptography.

#include <cstddef>

namespace lumora_serialization {

inline constexpr size_t BYTES_PER_FIELD_ELEMENT = 32;
inline constexpr size_t SCALAR_SERIALIZED_SIZE = BYTES_PER_FIELD_ELEMENT;

inline constexpr size_t FIELD_ELEMENTS_PER_BLOB = 4096;
inline constexpr size_t BYTES_PER_BLOB = FIELD_ELEMENTS_PER_BLOB * BYTES_PER_FIELD_ELEMENT;

inline constexpr size_t FIELD_ELEMENTS_PER_CELL = 64;
inline constexpr size_t BYTES_PER_CELL = FIELD_ELEMENTS_PER_CELL * BYTES_PER_FIELD_ELEMENT;

inline constexpr size_t EXTENSION_FACTOR = 2;
// 2 × 4096 = 8192 elements per extended blob. Split into cells of 64 elements, that gives 128
// cells, as asserted below.
inline constexpr size_t FIELD_ELEMENTS_PER_EXT_BLOB = EXTENSION_FACTOR * FIELD_ELEMENTS_PER_BLOB;
inline constexpr size_t CELLS_PER_EXT_BLOB = FIELD_ELEMENTS_PER_EXT_BLOB / FIELD_ELEMENTS_PER_CELL;

// These are the compressed sizes of BLS12-381 G1 and G2 points. Commitments and proofs are both G1
// points.
inline constexpr size_t BYTES_PER_G1_POINT = 48;
inline constexpr size_t BYTES_PER_G2_POINT = 96;
inline constexpr size_t BYTES_PER_COMMITMENT = BYTES_PER_G1_POINT;
inline constexpr size_t BYTES_PER_PROOF = BYTES_PER_G1_POINT;

static_assert(BYTES_PER_BLOB == 131072);
static_assert(BYTES_PER_CELL == 2048);
static_assert(CELLS_PER_EXT_BLOB == 128);

}  // namespace lumora_serialization
