#include "serialization/serialization.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstring>
#include <string>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"

namespace lumora_serialization {

namespace {

using errors::error::CouldNotDeserializeG1Point;
using errors::error::CouldNotDeserializeScalar;

// Below this many points the pool's scheduling costs more than it saves; a
// decode with its subgroup test costs tens of microseconds.
constexpr size_t PARALLEL_DECODE_MIN_POINTS = 16;

[[noreturn]] void stop_index_out_of_bounds(size_t len, size_t index) {
  lumora::stop("index out of bounds: the len is " + std::to_string(len) + " but the index is " +
               std::to_string(index));
}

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
  LUMORA_EXPECT(chunk.size() == SCALAR_SERIALIZED_SIZE,
                "infallible: expected blob chunks to be exactly {SCALAR_SERIALIZED_SIZE} bytes, "
                "since blob was a multiple of {SCALAR_SERIALIZED_SIZE");
  return Bytes32Ref(chunk.data(), SCALAR_SERIALIZED_SIZE);
}

}  // namespace

SerializationResult<blst_fr> deserialize_scalar(Bytes32Ref bytes) {
  blst_scalar integer;
  blst_scalar_from_bendian(&integer, bytes.data());
  if (!blst_scalar_fr_check(&integer)) {
    return lumora::Err(CouldNotDeserializeScalar{std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  blst_fr out;
  blst_fr_from_scalar(&out, &integer);
  return out;
}

SerializedScalar serialize_scalar(const blst_fr& scalar) {
  return lumora_bls12_381::fr_to_be_bytes(scalar);
}

SerializationResult<std::vector<blst_fr>> deserialize_blob_to_scalars(
    std::span<const uint8_t> bytes) {
  const size_t count = bytes.size() / SCALAR_SERIALIZED_SIZE;
  std::vector<blst_fr> scalars;
  scalars.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    auto scalar = deserialize_scalar(scalar_chunk(bytes, i * SCALAR_SERIALIZED_SIZE));
    if (!scalar) return lumora::Err(std::move(scalar).error());
    scalars.push_back(*scalar);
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
  tbb::parallel_for(tbb::blocked_range<size_t>(0, points.size()),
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
  decoded.reserve(cells.size());
  for (const CellRef cell : cells) {
    auto scalars = deserialize_blob_to_scalars(cell);
    if (!scalars) return lumora::Err(std::move(scalars).error());
    decoded.push_back(std::move(*scalars));
  }
  return decoded;
}

Cells serialize_cells(std::span<const std::vector<blst_fr>> cosets) {
  static_assert(FIELD_ELEMENTS_PER_CELL == 64);
  Cells cells;
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    if (i >= cosets.size()) stop_index_out_of_bounds(cosets.size(), i);
    const std::vector<blst_fr>& coset = cosets[i];
    lumora::assert_eq(coset.size(), FIELD_ELEMENTS_PER_CELL,
                      "must have exactly 64 scalars to serialize to a cell");
    auto cell = std::make_unique_for_overwrite<std::array<uint8_t, BYTES_PER_CELL>>();
    for (size_t j = 0; j < FIELD_ELEMENTS_PER_CELL; ++j) {
      const SerializedScalar bytes = serialize_scalar(coset[j]);
      std::memcpy(cell->data() + j * SCALAR_SERIALIZED_SIZE, bytes.data(), bytes.size());
    }
    cells[i] = std::move(cell);
  }
  return cells;
}

CellsAndProofs serialize_cells_and_proofs(std::span<const std::vector<blst_fr>> cosets,
                                          std::span<const blst_p1_affine> proofs) {
  CellsAndProofs out{serialize_cells(cosets), {}};
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    if (i >= proofs.size()) stop_index_out_of_bounds(proofs.size(), i);
    blst_p1_affine_compress(out.proofs[i].data(), &proofs[i]);
  }
  return out;
}

}  // namespace lumora_serialization
