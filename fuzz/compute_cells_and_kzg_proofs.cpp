// lumora_compute_cells_and_kzg_proofs on any blob, and the round trip from a
// canonical one: the cells equal lumora_compute_cells', every (possibly
// repeated) cell verifies against the blob's commitment and a changed cell
// does not, and any 64 or more cells, in any order, recover all 128 cells and
// proofs byte for byte.

#include <algorithm>
#include <numeric>

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

using namespace lumora_fuzz;

namespace {

// Checks the exports against an Extended whose cells and proofs are taken as right: the cells
// against the blob, batch verification, a changed cell, and recovery.
void round_trip(FuzzedDataProvider& data, const Extended& e) {
  const DASContext* ctx = context();
  for (size_t i = 0; i < CELLS / 2; ++i) {
    FUZZ_CHECK(std::equal(e.cells[i].begin(), e.cells[i].end(),
                          e.blob.begin() + static_cast<ptrdiff_t>(i * CELL_SIZE)),
               "cell " + std::to_string(i) + " is not the blob's");
  }
  // Every proof must decode to a point of G1.
  for (const Bytes& proof : e.proofs) FUZZ_CHECK(is_valid_point(proof.data()), "proof");

  Outputs cells_only;
  FUZZ_EXPECT_EQ(outcome(lumora_compute_cells(ctx, e.blob.data(), cells_only.cell_ptrs.data()),
                         cells_only, false),
                 "Ok");
  // lumora_compute_cells must give exactly the same 128 cells.
  FUZZ_CHECK(cells_only.cells == e.cells, "compute_cells differs");

  // A batch of cells of this blob, indices chosen by the input.
  const size_t n = data.ConsumeIntegralInRange<size_t>(1, CELLS);
  std::vector<uint64_t> indices;
  std::vector<Bytes> commitments, cells, proofs;
  for (size_t i = 0; i < n; ++i) {
    // Drawn independently, so an index may repeat; every entry names the same commitment.
    const uint64_t index = data.ConsumeIntegralInRange<uint64_t>(0, CELLS - 1);
    indices.push_back(index);
    commitments.push_back(e.commitment);
    cells.push_back(e.cells[index]);
    proofs.push_back(e.proofs[index]);
  }
  // Builds the pointer lists afresh on each call, so it sees a cell patched after its first use.
  const auto verify = [&] {
    const PointerList c(commitments), l(cells), p(proofs);
    Outputs out;
    return verdict_outcome(lumora_verify_cell_kzg_proof_batch(
                               ctx, c.count(), c.data(), indices.size(), data_or_null(indices),
                               l.count(), l.data(), p.count(), p.data(), out.verdict()),
                           out);
  };
  FUZZ_EXPECT_EQ(verify(), "Ok 1");
  // patch_element may leave the cell non-canonical, and then the error names that element's first
  // bad bytes; a canonical change must turn the verdict to 0.
  if (data.ConsumeBool()) {
    const size_t victim = data.ConsumeIntegralInRange<size_t>(0, n - 1);
    patch_element(data, cells[victim]);
    if (const auto bad = first_bad_element(cells[victim])) {
      FUZZ_EXPECT_EQ(verify(), "Serialization(" + scalar_error(&cells[victim][*bad]) + ")");
    } else {
      FUZZ_EXPECT_EQ(verify(), "Ok 0");
    }
  }

  // Recovery from a shuffled subset of at least half the cells.
  std::vector<uint64_t> order(CELLS);
  std::iota(order.begin(), order.end(), 0);
  for (size_t i = CELLS - 1; i > 0; --i) {
    // Fisher-Yates shuffle with the swap partner in 0..i chosen by the input.
    std::swap(order[i], order[data.ConsumeIntegralInRange<size_t>(0, i)]);
  }
  // Keeps between 64 and 128 of the shuffled indices: distinct, in any order, and never fewer than
  // half.
  order.resize(data.ConsumeIntegralInRange<size_t>(CELLS / 2, CELLS));
  std::vector<Bytes> kept;
  for (const uint64_t index : order) kept.push_back(e.cells[index]);
  const PointerList list(kept);
  Outputs recovered;
  // The indices go in shuffled order, matching kept cell for cell.
  FUZZ_EXPECT_EQ(outcome(lumora_recover_cells_and_proofs(
                             ctx, list.count(), list.data(), order.size(), order.data(),
                             recovered.cell_ptrs.data(), recovered.proof_ptrs.data()),
                         recovered, false),
                 "Ok");
  FUZZ_CHECK(recovered.cells == e.cells, "recovered cells differ");
  FUZZ_CHECK(recovered.proofs == e.proofs, "recovered proofs differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  // Not const: a non-canonical blob is made canonical after its error is checked, so every input
  // reaches the round trip.
  Bytes blob = fuzz_blob(data);

  Outputs out;
  const std::string got =
      outcome(lumora_compute_cells_and_kzg_proofs(context(), blob.data(), out.cell_ptrs.data(),
                                                  out.proof_ptrs.data()),
              out, false);
  if (const auto bad = first_bad_element(blob)) {
    FUZZ_EXPECT_EQ(got, "Serialization(" + scalar_error(&blob[*bad]) + ")");
    make_canonical(blob);
  } else {
    FUZZ_EXPECT_EQ(got, "Ok");
  }
  const Extended e = extend(blob);
  // Compared only when the call succeeded, since a failed call leaves the outputs unwritten.
  if (got == "Ok") {
    FUZZ_CHECK(out.cells == e.cells && out.proofs == e.proofs, "two calls differ");
  }
  round_trip(data, e);
  return 0;
}
