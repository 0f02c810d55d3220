// Cell-proof batch verification: deduplication, the order of the checks and
// the verdicts.

#include "eip7594/verifier.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "eip7594/tests/das_fixture.hpp"

namespace {

using namespace lumora_das_testing;

const lumora::DASContext& ctx() { return plain_context(); }

using Point = std::array<uint8_t, 48>;

// Only the first and last bytes are set; these are raw bytes, not necessarily points, which is
// enough for byte-level deduplication and for malformed inputs.
Point point_with(uint8_t first, uint8_t last) {
  Point p{};
  p[0] = first;
  p[47] = last;
  return p;
}

// Decimal list form, as error texts show bytes, e.g. {1, 2} gives "[1, 2]".
std::string list_of(std::span<const uint8_t> bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) out += (i ? ", " : "") + std::to_string(bytes[i]);
  return "[" + out + "]";
}

std::string point_error(const Point& p) {
  return "Serialization(CouldNotDeserializeG1Point { bytes: " + list_of(p) + " })";
}

// One batch with its own storage; entries refer into it.
struct Batch {
  // Parallel lists, one entry per cell to check; edits made between add and verify are seen,
  // because verify builds its refs only when called.
  std::vector<Point> commitments;
  std::vector<uint64_t> cell_indices;
  std::vector<std::vector<uint8_t>> cells;
  std::vector<Point> proofs;

  // Appends cell k of the blob with its commitment and proof, so entry i of every list describes
  // the same cell.
  void add(const ExtendedBlob& blob, uint64_t k) {
    commitments.push_back(blob.commitment);
    cell_indices.push_back(k);
    cells.emplace_back(blob.cells_and_proofs.cells[k]->begin(),
                       blob.cells_and_proofs.cells[k]->end());
    proofs.push_back(blob.cells_and_proofs.proofs[k]);
  }

  // The refs point into this batch's vectors and are used only during the call.
  std::string verify() const {
    std::vector<Bytes48Ref> c(commitments.begin(), commitments.end());
    std::vector<Bytes48Ref> p(proofs.begin(), proofs.end());
    std::vector<CellRef> cs;
    for (const auto& cell : cells) cs.emplace_back(cell.data(), BYTES_PER_CELL);
    return outcome(ctx().verify_cell_kzg_proof_batch(c, cell_indices, cs, p));
  }
};

// All 128 cells of the blob in index order, each under the same commitment.
Batch whole_blob(const ExtendedBlob& blob) {
  Batch batch;
  for (uint64_t k = 0; k < CELLS_PER_EXT_BLOB; ++k) batch.add(blob, k);
  return batch;
}

TEST(Verifier, DeduplicatesCommitmentsByTheirBytes) {
  const Point a = point_with(1, 1), b = point_with(2, 2), c = point_with(1, 3);
  const Point a_again = a;  // equal bytes at another address
  const std::vector<Bytes48Ref> commitments = {Bytes48Ref(a), Bytes48Ref(b), Bytes48Ref(a_again),
                                               Bytes48Ref(c)};
  // Entries with equal bytes share a row: a and a_again both map to row 0, while c differs from a
  // only in its last byte and gets its own row.
  const auto dedup = lumora::verifier::deduplicate_commitments(commitments);
  EXPECT_EQ(dedup.commitment_indices, (std::vector<uint64_t>{0, 1, 0, 2}));
  ASSERT_EQ(dedup.row_commitments.size(), 3u);
  // Each row refers to the first entry with those bytes, so row 0 points into a, not a_again.
  EXPECT_EQ(dedup.row_commitments[0].data(), a.data());
  EXPECT_EQ(dedup.row_commitments[1].data(), b.data());
  EXPECT_EQ(dedup.row_commitments[2].data(), c.data());

  // Thousands of random commitments with repeats: each entry maps to its own
  // bytes, and rows appear in order of first occurrence.
  std::mt19937_64 gen(8);
  // 3000 random 48-byte values; a collision among them is unlikely enough that they are treated as
  // distinct.
  std::vector<Point> distinct(3000);
  for (Point& p : distinct) {
    for (uint8_t& byte : p) byte = static_cast<uint8_t>(gen());
  }
  std::vector<Point> entries = distinct;
  for (size_t i = 0; i < 2000; ++i) entries.push_back(distinct[gen() % distinct.size()]);
  // The first 1000 entries stay in place, and the other 4000, which include the 2000 repeats, are
  // shuffled.
  std::shuffle(entries.begin() + 1000, entries.end(), gen);
  const std::vector<Bytes48Ref> refs(entries.begin(), entries.end());
  const auto big = lumora::verifier::deduplicate_commitments(refs);
  EXPECT_EQ(big.row_commitments.size(), distinct.size());
  uint64_t rows_seen = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    const uint64_t row = big.commitment_indices[i];
    // A row not seen before must be exactly the next new row, which proves that rows appear in
    // order of first occurrence.
    ASSERT_LE(row, rows_seen);
    if (row == rows_seen) ++rows_seen;
    ASSERT_TRUE(std::equal(refs[i].begin(), refs[i].end(), big.row_commitments[row].begin()));
  }
}

// Counts, then indices, then commitments, proofs and cells are decoded in
// that order; the first failure decides.
TEST(Verifier, ChecksInOrder) {
  const ExtendedBlob& blob = extended_blob(1);
  const Point bad_a = point_with(0xe0, 0);  // infinity with the sign flag
  const Point bad_b = point_with(0x00, 7);  // compression flag clear
  const auto r = modulus_bytes();
  const std::string scalar_r =
      "Serialization(CouldNotDeserializeScalar { bytes: " + list_of(r) + " })";

  struct Case {
    const char* name;
    std::function<void(Batch&)> edit;
    std::string expected;
  };
  // Puts r, which is non-canonical, into element 5 of one entry's cell.
  auto bad_cell = [&](Batch& b, size_t entry) {
    std::copy(r.begin(), r.end(), b.cells[entry].begin() + 32 * 5);
  };
  // Lengths come first even with a bad index and a bad commitment present; then any index of 128
  // or more, entry 9 before entry 10; then commitments, proofs and cells in that order, whatever
  // their entry positions. With bad_b at entries 2 and 7 and bad_a at entry 9, bad_b is reported.
  const std::vector<Case> cases = {
      {"four empty lists", [](Batch& b) { b = Batch{}; }, "Ok"},
      {"one commitment and nothing else",
       [&](Batch& b) {
         b = Batch{};
         b.commitments.push_back(bad_a);
       },
       "Verifier(BatchVerificationInputsMustHaveSameLength { commitment_indices_len: 1, "
       "cell_indices_len: 0, cells_len: 0, proofs_len: 0 })"},
      {"lengths before anything else",
       [&](Batch& b) {
         b.proofs.pop_back();
         b.cell_indices[0] = 500;
         b.commitments[0] = bad_a;
       },
       "Verifier(BatchVerificationInputsMustHaveSameLength { commitment_indices_len: 128, "
       "cell_indices_len: 128, cells_len: 128, proofs_len: 127 })"},
      {"cell index before decoding",
       [&](Batch& b) {
         b.commitments[0] = bad_a;
         b.cell_indices[9] = 128;
         b.cell_indices[10] = 129;
       },
       "Verifier(CellIndexOutOfRange { cell_index: 128, max_number_of_cells: 128 })"},
      {"commitment before cell",
       [&](Batch& b) {
         bad_cell(b, 0);
         b.commitments[5] = bad_a;
       },
       point_error(bad_a)},
      {"commitment before proof",
       [&](Batch& b) {
         b.proofs[0] = bad_b;
         b.commitments[7] = bad_a;
       },
       point_error(bad_a)},
      {"proof before cell",
       [&](Batch& b) {
         bad_cell(b, 0);
         b.proofs[3] = bad_b;
       },
       point_error(bad_b)},
      {"first distinct bad commitment wins",
       [&](Batch& b) {
         b.commitments[2] = bad_b;
         b.commitments[7] = bad_b;
         b.commitments[9] = bad_a;
       },
       point_error(bad_b)},
      {"bad cell element", [&](Batch& b) { bad_cell(b, 40); }, scalar_r},
      {"a valid other point as commitment",
       [&](Batch& b) { b.commitments[1] = extended_blob(2).commitment; },
       "Verifier(FK20(InvalidProof))"},
  };
  for (const Case& c : cases) {
    // Each case edits a fresh batch of all 128 cells of seed 1.
    Batch batch = whole_blob(blob);
    c.edit(batch);
    EXPECT_EQ(batch.verify(), c.expected) << c.name;
  }
}

TEST(Verifier, Verdicts) {
  const ExtendedBlob& one = extended_blob(1);
  const ExtendedBlob& two = extended_blob(2);
  std::mt19937_64 gen(3);

  struct Case {
    const char* name;
    std::function<Batch()> build;
    std::string expected;
  };
  const std::string invalid = "Verifier(FK20(InvalidProof))";
  // The same cell twice and cells of two blobs in one batch are valid; a single changed element,
  // proof or index makes the whole batch invalid.
  const std::vector<Case> cases = {
      {"all cells of one blob", [&] { return whole_blob(one); }, "Ok"},
      {"a shuffled subset",
       [&] {
         std::vector<uint64_t> k(128);
         std::iota(k.begin(), k.end(), 0);
         std::shuffle(k.begin(), k.end(), gen);
         Batch b;
         for (size_t i = 0; i < 40; ++i) b.add(one, k[i]);
         return b;
       },
       "Ok"},
      {"the same cell twice",
       [&] {
         Batch b;
         b.add(one, 17);
         b.add(one, 17);
         return b;
       },
       "Ok"},
      {"cells of two blobs interleaved",
       [&] {
         Batch b;
         // Every third index; odd indices come from blob one and even ones from blob two, e.g. 0
         // from two and 3 from one.
         for (uint64_t k = 0; k < 128; k += 3) b.add(k % 2 ? one : two, k);
         return b;
       },
       "Ok"},
      {"one element replaced by another valid value",
       [&] {
         Batch b = whole_blob(one);
         // Flips the low bit of element 0's last byte, giving a different value that this case
         // expects still to decode.
         b.cells[77][31] ^= 1;
         return b;
       },
       invalid},
      {"one proof replaced by another valid proof",
       [&] {
         Batch b = whole_blob(one);
         b.proofs[4] = one.cells_and_proofs.proofs[5];
         return b;
       },
       invalid},
      {"two cell indices swapped",
       [&] {
         Batch b = whole_blob(one);
         // Each of the two cells is now claimed at the other's position.
         std::swap(b.cell_indices[0], b.cell_indices[1]);
         return b;
       },
       invalid},
      {"cell of the other blob under this commitment",
       [&] {
         Batch b;
         b.add(one, 0);
         b.add(two, 1);
         // Blob two's cell 1 and its proof now stand under blob one's commitment.
         b.commitments[1] = one.commitment;
         return b;
       },
       invalid},
  };
  for (const Case& c : cases) EXPECT_EQ(c.build().verify(), c.expected) << c.name;
}

}  // namespace
