// Cell recovery: the order of its checks and the recovered cells and proofs.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "eip7594/tests/das_fixture.hpp"

namespace {

using namespace lumora_das_testing;

const lumora::DASContext& ctx() { return plain_context(); }

// Count consecutive indices from first, e.g. range(10, 3) gives {10, 11, 12}.
std::vector<uint64_t> range(uint64_t first, uint64_t count) {
  std::vector<uint64_t> out(count);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// a is taken by value, so the caller's vector stays unchanged.
std::vector<uint64_t> concat(std::vector<uint64_t> a, const std::vector<uint64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every check on counts and indices runs before any cell is decoded: the
// cells handed over here are all non-canonical.
TEST(Recovery, ChecksCountsAndIndicesInOrderBeforeDecoding) {
  struct Case {
    const char* name;
    std::vector<uint64_t> indices;
    size_t num_cells;
    std::string expected;
  };
  // The cases fix the order: index count against cell count, then every index in range, then
  // uniqueness, then at least 64 cells; e.g. {5, 5, 300} reports 300 rather than the repeat, and
  // {0, 0} reports the repeat rather than too few cells. With 129 cells an index either repeats or
  // reaches 128, so one of those errors comes first.
  const std::vector<Case> cases = {
      {"no cells",
       {},
       0,
       "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 0, min_cells_needed: 64 })"},
      {"63 distinct cells", range(0, 63), 63,
       "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 63, min_cells_needed: 64 })"},
      {"count before range",
       {200, 0, 1},
       2,
       "Recovery(NumCellIndicesNotEqualToNumCells { num_cell_indices: 3, num_cells: 2 })"},
      {"uniqueness before quantity", {0, 0}, 2, "Recovery(CellIndicesNotUnique)"},
      {"index 200 among few",
       {3, 200, 4},
       3,
       "Recovery(CellIndexOutOfRange { cell_index: 200, max_number_of_cells: 128 })"},
      {"range over all indices before uniqueness",
       {5, 5, 300},
       3,
       "Recovery(CellIndexOutOfRange { cell_index: 300, max_number_of_cells: 128 })"},
      {"first bad index wins",
       {1, 128, 2, 129},
       4,
       "Recovery(CellIndexOutOfRange { cell_index: 128, max_number_of_cells: 128 })"},
      {"129 cells", range(0, 129), 129,
       "Recovery(CellIndexOutOfRange { cell_index: 128, max_number_of_cells: 128 })"},
      {"129 cells below 128", concat(range(0, 128), {77}), 129, "Recovery(CellIndicesNotUnique)"},
      {"largest index",
       {UINT64_MAX},
       1,
       "Recovery(CellIndexOutOfRange { cell_index: 18446744073709551615, max_number_of_cells: 128 "
       "})"},
  };
  // All 0xff is non-canonical, so any cell decoded before these checks would give a Serialization
  // error instead of the expected Recovery error.
  const std::vector<uint8_t> bad_cell(BYTES_PER_CELL, 0xff);
  for (const Case& c : cases) {
    // Every ref points at the same buffer; only the count matters here.
    const std::vector<CellRef> cells(c.num_cells, CellRef(bad_cell.data(), BYTES_PER_CELL));
    EXPECT_EQ(outcome(ctx().recover_cells_and_kzg_proofs(c.indices, cells)), c.expected) << c.name;
  }
}

TEST(Recovery, ReportsTheFirstBadElementOfTheFirstBadCell) {
  const ExtendedBlob& extended = extended_blob(1);
  // Cells 10 to 73 in order, copied so they can be altered.
  const std::vector<uint64_t> indices = range(10, 64);
  std::vector<std::vector<uint8_t>> cells;
  for (const uint64_t k : indices)
    cells.emplace_back(extended.cells_and_proofs.cells[k]->begin(),
                       extended.cells_and_proofs.cells[k]->end());
  const auto r = modulus_bytes();
  // Cell 3 gets r at element 7 and all 0xff at element 9, and cell 20 gets all 0xff at element 0;
  // only r, the earliest bad element of the earliest bad cell, may be reported.
  std::copy(r.begin(), r.end(), cells[3].begin() + 32 * 7);  // cell 3, element 7
  std::fill(cells[3].begin() + 32 * 9, cells[3].begin() + 32 * 10, 0xff);
  std::fill(cells[20].begin(), cells[20].begin() + 32, 0xff);
  std::vector<CellRef> refs;
  for (const auto& cell : cells) refs.emplace_back(cell.data(), BYTES_PER_CELL);

  const auto result = ctx().recover_cells_and_kzg_proofs(indices, refs);
  ASSERT_FALSE(result.has_value());
  const lumora::errors::Error expected = lumora::errors::error::Serialization{
      lumora_serialization::errors::error::CouldNotDeserializeScalar{{r.begin(), r.end()}}};
  // Compared as error values, so both the variant path and the bytes must match.
  EXPECT_EQ(result.error(), expected) << outcome(result);
}

// Any 64 or more distinct cells, in any order, give back exactly the cells
// and proofs of the blob.
TEST(Recovery, RecoversTheBlobFromAnyHalf) {
  const ExtendedBlob& extended = extended_blob(2);
  const auto& original = extended.cells_and_proofs;
  // Fixed seed, so the shuffled order is the same on every run.
  std::mt19937_64 gen(99);
  std::vector<uint64_t> shuffled = range(0, 128);
  std::shuffle(shuffled.begin(), shuffled.end(), gen);

  struct Case {
    const char* name;
    std::vector<uint64_t> indices;
  };
  std::vector<uint64_t> all_reversed = range(0, 128);
  std::reverse(all_reversed.begin(), all_reversed.end());
  // From the minimum of 64 cells up to all 128, in shuffled, ascending and reversed order.
  const std::vector<Case> cases = {
      {"random half, shuffled", {shuffled.begin(), shuffled.begin() + 64}},
      {"first half", range(0, 64)},
      {"last half", range(64, 64)},
      {"97 random cells", {shuffled.begin(), shuffled.begin() + 97}},
      {"all cells, reversed", all_reversed},
  };
  for (const Case& c : cases) {
    const auto result =
        ctx().recover_cells_and_kzg_proofs(c.indices, cell_refs(original.cells, c.indices));
    ASSERT_TRUE(result.has_value()) << c.name << ": " << outcome(result);
    EXPECT_EQ(cell_bytes(result->cells), cell_bytes(original.cells)) << c.name;
    EXPECT_EQ(proof_bytes(result->proofs), proof_bytes(original.proofs)) << c.name;
  }
}

// 64 cells always lie on one polynomial below degree 4096, whatever their
// contents; a 65th cell that does not lie on it is caught by the decoder.
TEST(Recovery, SixtyFourArbitraryCellsDefineOnePolynomial) {
  // random_blob gives canonical elements, and its 131072 bytes split into exactly 64 cells of 2048
  // bytes, so each slice decodes as a cell.
  const Blob noise = random_blob(5);
  const std::vector<uint64_t> indices = range(32, 64);
  std::vector<CellRef> cells;
  for (size_t i = 0; i < indices.size(); ++i)
    cells.emplace_back(noise.data() + i * BYTES_PER_CELL, BYTES_PER_CELL);

  const auto result = ctx().recover_cells_and_kzg_proofs(indices, cells);
  ASSERT_TRUE(result.has_value()) << outcome(result);
  for (size_t i = 0; i < indices.size(); ++i) {
    // A received cell must come back unchanged at its own index among the recovered cells.
    EXPECT_TRUE(std::equal(cells[i].begin(), cells[i].end(), result->cells[indices[i]]->begin()))
        << "received cell " << indices[i] << " came back changed";
  }

  std::vector<uint64_t> more = indices;
  more.push_back(0);
  const Blob other_noise = random_blob(6);
  // Index 0 gets an unrelated cell, so the 65 cells no longer fit one polynomial below degree 4096
  // and the decode reports the error below.
  cells.emplace_back(other_noise.data(), BYTES_PER_CELL);
  EXPECT_EQ(outcome(ctx().recover_cells_and_kzg_proofs(more, cells)),
            "Recovery(ReedSolomon(PolynomialHasInvalidLength { num_coefficients: 8192, "
            "expected_num_coefficients: 4096 }))");
}

}  // namespace
