// lumora_recover_cells_and_proofs on any cells, indices and counts. The
// checks run in a fixed order (counts, index range, repeats, too few cells,
// field elements, consistency) and the first failure is the error. Cells of
// a known blob recover it exactly; any result is consistent with the cells
// given, and its cells and proofs verify against the commitment of its
// first half.

#include <algorithm>
#include <numeric>
#include <set>

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

using namespace lumora_fuzz;

namespace {

std::string expected_validation_error(const std::vector<uint64_t>& indices,
                                      const std::vector<Bytes>& cells) {
  if (indices.size() != cells.size()) {
    return "Recovery(NumCellIndicesNotEqualToNumCells { num_cell_indices: " +
           std::to_string(indices.size()) + ", num_cells: " + std::to_string(cells.size()) + " })";
  }
  for (const uint64_t index : indices) {
    if (index >= CELLS) {
      return "Recovery(CellIndexOutOfRange { cell_index: " + std::to_string(index) +
             ", max_number_of_cells: 128 })";
    }
  }
  if (std::set<uint64_t>(indices.begin(), indices.end()).size() != indices.size()) {
    return "Recovery(CellIndicesNotUnique)";
  }
  if (cells.size() < CELLS / 2) {
    return "Recovery(NotEnoughCellsToReconstruct { num_cells_received: " +
           std::to_string(cells.size()) + ", min_cells_needed: 64 })";
  }
  for (const Bytes& cell : cells) {
    if (const auto bad = first_bad_element(cell)) {
      return "Serialization(" + scalar_error(&cell[*bad]) + ")";
    }
  }
  return {};
}

// The recovered blob is the first 64 cells; its commitment must open every
// recovered cell with its recovered proof.
void check_recovered(const Outputs& out) {
  const DASContext* ctx = context();
  Bytes blob;
  for (size_t i = 0; i < CELLS / 2; ++i)
    blob.insert(blob.end(), out.cells[i].begin(), out.cells[i].end());
  Outputs commitment;
  FUZZ_EXPECT_EQ(
      outcome(lumora_blob_to_kzg_commitment(ctx, blob.data(), commitment.commitment.data()),
              commitment, false),
      "Ok");
  std::vector<uint64_t> indices(CELLS);
  std::iota(indices.begin(), indices.end(), 0);
  const std::vector<Bytes> commitments(CELLS, commitment.commitment);
  const PointerList c(commitments), l(out.cells), p(out.proofs);
  Outputs verdict;
  FUZZ_EXPECT_EQ(verdict_outcome(lumora_verify_cell_kzg_proof_batch(
                                     ctx, c.count(), c.data(), indices.size(), indices.data(),
                                     l.count(), l.data(), p.count(), p.data(), verdict.verdict()),
                                 verdict),
                 "Ok 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const Extended& source = pick_known(data);

  // Indices: a shuffled prefix of distinct indices, or anything.
  std::vector<uint64_t> indices;
  if (data.ConsumeIntegralInRange<int>(0, 3) != 3) {
    std::vector<uint64_t> order(CELLS);
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = CELLS - 1; i > 0; --i) {
      std::swap(order[i], order[data.ConsumeIntegralInRange<size_t>(0, i)]);
    }
    size_t count = CELLS / 2 + data.ConsumeIntegralInRange<size_t>(0, CELLS / 2);
    if (data.ConsumeIntegralInRange<int>(0, 7) == 7)
      count -= data.ConsumeIntegralInRange<size_t>(1, 2);
    order.resize(count);
    indices = order;
  } else {
    indices.resize(data.ConsumeIntegralInRange<size_t>(0, CELLS + 2));
    for (uint64_t& index : indices) index = fuzz_index(data);
  }
  // Cells: the source blob's at those indices, a few replaced or changed.
  std::vector<Bytes> cells;
  for (const uint64_t index : indices) {
    cells.push_back(index < CELLS ? source.cells[index] : fuzz_cell(data));
  }
  const int changes = data.ConsumeIntegralInRange<int>(-4, 3);  // mostly none
  for (int i = 0; i < changes && !cells.empty(); ++i) {
    Bytes& cell = cells[data.ConsumeIntegralInRange<size_t>(0, cells.size() - 1)];
    if (data.ConsumeBool()) {
      cell = fuzz_cell(data);
    } else {
      patch_element(data, cell);
    }
  }
  // Counts that disagree.
  switch (data.ConsumeIntegralInRange<int>(0, 15)) {  // 0 (and most values): equal counts
    case 1:
      if (!indices.empty()) indices.pop_back();
      break;
    case 2:
      if (!cells.empty()) cells.pop_back();
      break;
    default:
      break;
  }

  const PointerList list(cells);
  Outputs out;
  const std::string got =
      outcome(lumora_recover_cells_and_proofs(context(), list.count(), list.data(), indices.size(),
                                              data_or_null(indices), out.cell_ptrs.data(),
                                              out.proof_ptrs.data()),
              out, false);
  if (const std::string expected = expected_validation_error(indices, cells); !expected.empty()) {
    FUZZ_EXPECT_EQ(got, expected);
    return 0;
  }

  bool genuine = true;
  for (size_t i = 0; i < cells.size(); ++i)
    genuine = genuine && cells[i] == source.cells[indices[i]];
  if (genuine) {
    FUZZ_EXPECT_EQ(got, "Ok");
    FUZZ_CHECK(out.cells == source.cells && out.proofs == source.proofs, "known blob");
    return 0;
  }
  // Exactly half the cells always fix a polynomial; more may contradict each other.
  if (got != "Ok") {
    FUZZ_CHECK(cells.size() > CELLS / 2, got);
    FUZZ_CHECK(got.rfind("Recovery(ReedSolomon(", 0) == 0, got);
    return 0;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    FUZZ_CHECK(out.cells[indices[i]] == cells[i],
               "recovered cell " + std::to_string(indices[i]) + " differs from the one given");
  }
  check_recovered(out);
  return 0;
}
