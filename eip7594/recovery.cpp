/*
 * Recovers every cell and proof of an extended blob from at least half of its 128 cells.
 * recover_cells_and_kzg_proofs calls recover_polynomial_coefficients, which checks indices and
 * counts, decodes the cell bytes, places the evaluations in domain order, lists the missing
 * blocks, and runs Reed-Solomon decoding. The recovered coefficients then go to the FK20 prover as
 * PolyCoeff input. Errors are wrapped by cause: input-check failures as Recovery(..), cell
 * decoding failures as Serialization(..), and decoder failures as Recovery(ReedSolomon(..)). Two
 * conditions are asserted with LUMORA_EXPECT rather than returned as errors.
 */
#include "eip7594/recovery.hpp"

#include <bitset>
#include <utility>

#include "common/stop.hpp"
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"
#include "serialization/constants.hpp"

namespace lumora {

namespace recovery {

namespace {

using lumora_serialization::CELLS_PER_EXT_BLOB;

// Half of the extended blob's cells fix a polynomial below 4096 coefficients.
constexpr uint64_t MIN_CELLS_NEEDED = CELLS_PER_EXT_BLOB / 2;

// Indices are range-checked before they reach a set, so one bit per cell is
// a set with no hashing to attack.
using CellSet = std::bitset<CELLS_PER_EXT_BLOB>;

// Wraps the error in the top-level Recovery variant; callers still wrap the result in Err.
errors::Error recovery_error(errors::RecoveryError error) {
  return errors::error::Recovery{std::move(error)};
}

}  // namespace

LumoraResult<void> validate_recovery_inputs(std::span<const uint64_t> cell_indices,
                                            size_t num_cells) {
  namespace re = errors::recovery_error;
  if (cell_indices.size() != num_cells) {
    return Err(
        recovery_error(re::NumCellIndicesNotEqualToNumCells{cell_indices.size(), num_cells}));
  }
  // This check must run before the bitset loop below, because std::bitset's operator[] does no
  // bounds checking.
  for (const uint64_t index : cell_indices) {
    if (index >= CELLS_PER_EXT_BLOB) {
      return Err(recovery_error(re::CellIndexOutOfRange{index, CELLS_PER_EXT_BLOB}));
    }
  }
  CellSet seen;
  for (const uint64_t index : cell_indices) {
    // The first repeat ends the walk. For example, indices {5, 9, 5} fail at the third entry.
    if (seen[index]) return Err(recovery_error(re::CellIndicesNotUnique{}));
    seen[index] = true;
  }
  // Runs only after uniqueness has passed. For example, 63 distinct cells give {63, 64}, while
  // exactly 64 cells pass.
  if (num_cells < MIN_CELLS_NEEDED) {
    return Err(recovery_error(re::NotEnoughCellsToReconstruct{num_cells, MIN_CELLS_NEEDED}));
  }
  // The bound is 128 itself, so exactly 128 cells pass.
  if (num_cells > CELLS_PER_EXT_BLOB) {
    return Err(recovery_error(re::TooManyCellsReceived{num_cells, CELLS_PER_EXT_BLOB}));
  }
  return {};
}

std::vector<uint64_t> missing_blocks(std::span<const uint64_t> received_blocks) {
  CellSet received;
  for (const uint64_t block : received_blocks) {
    // Fixed text: callers match it exactly.
    LUMORA_EXPECT(block < CELLS_PER_EXT_BLOB,
                  "infallible: block indices come from checked cell indices");
    received[block] = true;
  }
  std::vector<uint64_t> missing;
  // The capacity is exact: for example, 64 received blocks leave 64 missing ones.
  missing.reserve(CELLS_PER_EXT_BLOB - received.count());
  // Walking upward gives the ascending order the header promises.
  for (uint64_t block = 0; block < CELLS_PER_EXT_BLOB; ++block) {
    if (!received[block]) missing.push_back(block);
  }
  return missing;
}

LumoraResult<std::vector<blst_fr>> recover_polynomial_coefficients(
    const lumora_erasure_codes::ReedSolomon& reed_solomon, std::vector<uint64_t> cell_indices,
    std::span<const CellRef> cells) {
  if (auto valid = validate_recovery_inputs(cell_indices, cells.size()); !valid) {
    return Err(std::move(valid).error());
  }
  auto decoded = lumora_serialization::deserialize_cells(cells);
  // Bad cell bytes are reported as top-level Serialization(..), not wrapped in Recovery.
  if (!decoded) return Err(errors::error::Serialization{std::move(decoded).error()});

  auto placed = lumora_multi_open::recover_evaluations_in_domain_order(std::move(cell_indices),
                                                                       std::move(*decoded));
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(placed.has_value(), "infallible: could not recover evaluations in domain order");
  // The bindings refer into `placed`, so moving `evaluations` below moves it out of `placed`.
  auto& [block_indices, evaluations] = *placed;

  // The missing blocks come from the block indices returned by placement, not from the caller's
  // cell indices.
  auto coefficients = reed_solomon.recover_polynomial_coefficient(std::move(evaluations),
                                                                  missing_blocks(block_indices));
  if (!coefficients) {
    return Err(
        recovery_error(errors::recovery_error::ReedSolomon{std::move(coefficients).error()}));
  }
  return std::move(*coefficients);
}

}  // namespace recovery

LumoraResult<CellsAndProofs> DASContext::recover_cells_and_kzg_proofs(
    std::vector<uint64_t> cell_indices, std::span<const CellRef> cells) const {
  auto coefficients = recovery::recover_polynomial_coefficients(prover_ctx.reed_solomon,
                                                                std::move(cell_indices), cells);
  if (!coefficients) return Err(std::move(coefficients).error());
  // Every cell, received or not, is recomputed from the recovered polynomial.
  const auto [proofs, cosets] = prover_ctx.fk20_prover.compute_multi_opening_proofs(
      lumora_multi_open::ProverInput::PolyCoeff{std::move(*coefficients)});
  return lumora_serialization::serialize_cells_and_proofs(cosets, proofs);
}

}  // namespace lumora
