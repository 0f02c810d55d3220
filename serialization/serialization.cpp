#include "serialization/serialization.hpp"

#include <tbb/blocked_range.h>

#include <bit>
#include <cstring>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/parallelism.hpp"

namespace lumora_serialization {

namespace {

using errors::error::CouldNotDeserializeG1Point;
using errors::error::CouldNotDeserializeScalar;

// Below this many points the pool's scheduling costs more than it saves; a
// decode with its subgroup test costs tens of microseconds.
constexpr size_t PARALLEL_DECODE_MIN_POINTS = 16;

// A cell decodes in about two microseconds: cells go to the pool in runs.
constexpr size_t PARALLEL_DECODE_MIN_CELLS = 32;
constexpr size_t CELLS_PER_TASK = 16;

// All three tests always run; a failed decompression leaves the all-zero
// point, on which the other two pass.
bool decode_g1(Bytes48Ref bytes, blst_p1_affine& out) {
  blst_p1_affine point{};
  const bool decompressed = blst_p1_uncompress(&point, bytes.data()) == BLST_SUCCESS;
  if (!decompressed) point = blst_p1_affine{};
  const bool on_curve = blst_p1_affine_on_curve(&point);
  const bool in_g1 = blst_p1_affine_in_g1(&point);
  out = point;
  return decompressed & on_curve & in_g1;
}

CouldNotDeserializeG1Point g1_error(Bytes48Ref bytes) {
  return CouldNotDeserializeG1Point{std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

Bytes32Ref scalar_chunk(std::span<const uint8_t> bytes, size_t offset) {
  const auto chunk = bytes.subspan(offset, SCALAR_SERIALIZED_SIZE);
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(chunk.size() == SCALAR_SERIALIZED_SIZE,
                "infallible: expected blob chunks to be exactly {SCALAR_SERIALIZED_SIZE} bytes, "
                "since blob was a multiple of {SCALAR_SERIALIZED_SIZE");
  return Bytes32Ref(chunk.data(), SCALAR_SERIALIZED_SIZE);
}

// Four big-endian words, the last one limb 0: false when the integer is not
// below r, else true with `out` set to it.
bool decode_scalar(const uint8_t* bytes, blst_fr& out) {
  uint64_t limbs[4];
  for (size_t i = 0; i < 4; ++i) {
    uint64_t word = 0;
    for (size_t j = 0; j < 8; ++j) word = (word << 8) | bytes[8 * (3 - i) + j];
    limbs[i] = word;
  }
  blst_scalar integer;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(integer.b, limbs, sizeof(limbs));
  } else {
    blst_scalar_from_uint64(&integer, limbs);
  }
  if (!blst_scalar_fr_check(&integer)) return false;
  blst_fr_from_uint64(&out, limbs);
  return true;
}

}  // namespace

SerializationResult<blst_fr> deserialize_scalar(Bytes32Ref bytes) {
  blst_fr out;
  if (!decode_scalar(bytes.data(), out)) {
    return lumora::Err(CouldNotDeserializeScalar{std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  return out;
}

SerializedScalar serialize_scalar(const blst_fr& scalar) {
  return lumora_bls12_381::fr_to_be_bytes(scalar);
}

SerializationResult<std::vector<blst_fr>> deserialize_blob_to_scalars(
    std::span<const uint8_t> bytes) {
  const size_t count = bytes.size() / SCALAR_SERIALIZED_SIZE;
  std::vector<blst_fr> scalars(count);
  // No result object per element on the valid path.
  for (size_t i = 0; i < count; ++i) {
    const Bytes32Ref chunk = scalar_chunk(bytes, i * SCALAR_SERIALIZED_SIZE);
    if (!decode_scalar(chunk.data(), scalars[i])) {
      return lumora::Err(
          CouldNotDeserializeScalar{std::vector<uint8_t>(chunk.begin(), chunk.end())});
    }
  }
  return scalars;
}

SerializationResult<blst_p1_affine> deserialize_compressed_g1(Bytes48Ref bytes) {
  blst_p1_affine point;
  if (!decode_g1(bytes, point)) return lumora::Err(g1_error(bytes));
  return point;
}

SerializationResult<std::vector<blst_p1_affine>> deserialize_compressed_g1_points(
    std::span<const Bytes48Ref> points) {
  std::vector<blst_p1_affine> decoded(points.size());
  if (points.size() < PARALLEL_DECODE_MIN_POINTS) {
    for (size_t i = 0; i < points.size(); ++i) {
      if (!decode_g1(points[i], decoded[i])) return lumora::Err(g1_error(points[i]));
    }
    return decoded;
  }
  // The subgroup test dominates: decode everything on the pool, then report
  // the first failure in input order, as a sequential walk would.
  std::vector<uint8_t> valid(points.size());
  lumora_bls12_381::parallel_for(tbb::blocked_range<size_t>(0, points.size()),
                                 [&](const tbb::blocked_range<size_t>& range) {
                                   for (size_t i = range.begin(); i != range.end(); ++i) {
                                     valid[i] = decode_g1(points[i], decoded[i]);
                                   }
                                 });
  for (size_t i = 0; i < points.size(); ++i) {
    if (!valid[i]) return lumora::Err(g1_error(points[i]));
  }
  return decoded;
}

SerializationResult<std::vector<std::vector<blst_fr>>> deserialize_cells(
    std::span<const CellRef> cells) {
  std::vector<std::vector<blst_fr>> decoded;
  if (cells.size() < PARALLEL_DECODE_MIN_CELLS) {
    decoded.reserve(cells.size());
    for (const CellRef cell : cells) {
      auto scalars = deserialize_blob_to_scalars(cell);
      if (!scalars) return lumora::Err(std::move(scalars).error());
      decoded.push_back(std::move(*scalars));
    }
    return decoded;
  }
  // Every cell is decoded on the pool; the first bad cell in input order
  // then reports its own first bad element, as a sequential walk would.
  decoded.resize(cells.size());
  std::vector<uint8_t> valid(cells.size());
  lumora_bls12_381::parallel_for(tbb::blocked_range<size_t>(0, cells.size(), CELLS_PER_TASK),
                                 [&](const tbb::blocked_range<size_t>& range) {
                                   for (size_t i = range.begin(); i != range.end(); ++i) {
                                     auto scalars = deserialize_blob_to_scalars(cells[i]);
                                     valid[i] = scalars.has_value();
                                     if (valid[i]) decoded[i] = std::move(*scalars);
                                   }
                                 });
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!valid[i]) return lumora::Err(deserialize_blob_to_scalars(cells[i]).error());
  }
  return decoded;
}

Cells serialize_cells(std::span<const std::vector<blst_fr>> cosets) {
  static_assert(FIELD_ELEMENTS_PER_CELL == 64);
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    // Fixed text: callers match it exactly.
    lumora::assert_eq(lumora::checked_at(cosets, i).size(), FIELD_ELEMENTS_PER_CELL,
                      "must have exactly 64 scalars to serialize to a cell");
  }
  Cells cells;
  lumora_bls12_381::parallel_for(
      tbb::blocked_range<size_t>(0, CELLS_PER_EXT_BLOB, CELLS_PER_TASK),
      [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i) {
          auto cell = std::make_unique_for_overwrite<std::array<uint8_t, BYTES_PER_CELL>>();
          for (size_t j = 0; j < FIELD_ELEMENTS_PER_CELL; ++j) {
            const SerializedScalar bytes = serialize_scalar(cosets[i][j]);
            std::memcpy(cell->data() + j * SCALAR_SERIALIZED_SIZE, bytes.data(), bytes.size());
          }
          cells[i] = std::move(cell);
        }
      });
  return cells;
}

CellsAndProofs serialize_cells_and_proofs(std::span<const std::vector<blst_fr>> cosets,
                                          std::span<const blst_p1_affine> proofs) {
  CellsAndProofs out{serialize_cells(cosets), {}};
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    blst_p1_affine_compress(out.proofs[i].data(), &lumora::checked_at(proofs, i));
  }
  return out;
}

}  // namespace lumora_serialization
