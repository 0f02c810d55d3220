// lumora_verify_cell_kzg_proof_batch on entries taken from known blobs,
// opening constant polynomials, or changed in any of their four parts, with
// counts that may disagree. Errors follow the order of the checks; inputs that
// all decode give the verdict 1 exactly when every entry is genuine.

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

using namespace lumora_fuzz;

namespace {

// Four lists kept parallel by position, one slot per entry in each. add_entry always grows all
// four together; only the count switch in LLVMFuzzerTestOneInput can leave one list a single
// element shorter.
struct Batch {
  std::vector<Bytes> commitments;
  std::vector<uint64_t> indices;
  std::vector<Bytes> cells;
  std::vector<Bytes> proofs;
};

void add_entry(FuzzedDataProvider& data, Batch& batch) {
  Bytes commitment, cell, proof;
  // The index is drawn before the branch because the known-blob path reads cells[index] and
  // proofs[index] with it. Case 3 below may replace it after the cell and proof were already
  // taken.
  uint64_t index = data.ConsumeIntegralInRange<uint64_t>(0, CELLS - 1);
  // Value 7 of 0..7 picks the constant-polynomial path, so about one entry in eight opens a
  // constant.
  if (data.ConsumeIntegralInRange<int>(0, 7) == 7) {
    // Opens the constant polynomial c everywhere.
    Bytes c = fuzz_scalar(data);
    // Made canonical so that the scalar behind the commitment and the bytes repeated in every cell
    // element stand for the same value.
    make_canonical(c);
    // The commitment is c times the generator. The proof is the point at infinity because the
    // quotient of a constant polynomial by (X - z) is zero.
    commitment = compress(generator_times(scalar_from_be(c.data())));
    for (size_t i = 0; i < ELEMENTS_PER_CELL; ++i) cell.insert(cell.end(), c.begin(), c.end());
    proof = infinity();
  } else {
    const Extended& e = pick_known(data);
    commitment = e.commitment;
    cell = e.cells[index];
    proof = e.proofs[index];
  }
  // Values 8 to 11 fall to default with 0, so 5 of the 12 draws leave the entry as built. Every
  // other value changes exactly one of the four parts.
  switch (data.ConsumeIntegralInRange<int>(0, 11)) {  // 0 (and most values): unchanged
    case 1:
      commitment = fuzz_point(data).bytes;
      break;
    case 2:
      // pick_known may return the same blob, so the entry can stay genuine. expected_outcome
      // judges it through genuine_cell instead of assuming a mismatch; case 7 is handled the same
      // way.
      commitment = pick_known(data).commitment;
      break;
    case 3:
      index = fuzz_index(data);
      break;
    case 4:
      patch_element(data, cell);
      break;
    case 5:
      cell = fuzz_cell(data);
      break;
    case 6:
      proof = fuzz_point(data).bytes;
      break;
    case 7:
      proof = pick_known(data).proofs[data.ConsumeIntegralInRange<size_t>(0, CELLS - 1)];
      break;
    default:
      break;
  }
  // All four pushes happen together, so position i names the same entry in every list.
  batch.commitments.push_back(std::move(commitment));
  batch.indices.push_back(index);
  batch.cells.push_back(std::move(cell));
  batch.proofs.push_back(std::move(proof));
}

// Rebuilds the library's answer by running its checks in the same order: lengths, then indices,
// then every commitment, then every proof, then every cell element, then genuineness. The first
// failing check gives the text.
std::string expected_outcome(const Batch& b) {
  const size_t n = b.commitments.size();
  // n is the commitment count. Popping a proof from a 3-entry batch yields
  // "commitment_indices_len: 3, cell_indices_len: 3, cells_len: 3, proofs_len: 2".
  if (b.indices.size() != n || b.cells.size() != n || b.proofs.size() != n) {
    return "Verifier(BatchVerificationInputsMustHaveSameLength { commitment_indices_len: " +
           std::to_string(n) + ", cell_indices_len: " + std::to_string(b.indices.size()) +
           ", cells_len: " + std::to_string(b.cells.size()) +
           ", proofs_len: " + std::to_string(b.proofs.size()) + " })";
  }
  for (const uint64_t index : b.indices) {
    if (index >= CELLS) {
      return "Verifier(CellIndexOutOfRange { cell_index: " + std::to_string(index) +
             ", max_number_of_cells: 128 })";
    }
  }
  // Commitments are checked before any proof, so a bad proof in entry 0 is reported only when
  // every commitment decodes.
  for (const auto* list : {&b.commitments, &b.proofs}) {
    for (const Bytes& point : *list) {
      if (!is_valid_point(point.data())) return "Serialization(" + point_error(point.data()) + ")";
    }
  }
  for (const Bytes& cell : b.cells) {
    if (const auto bad = first_bad_element(cell)) {
      return "Serialization(" + scalar_error(&cell[*bad]) + ")";
    }
  }
  // One non-genuine entry turns the whole batch into "Ok 0". An empty batch skips the loop and
  // gives "Ok 1".
  for (size_t i = 0; i < n; ++i) {
    if (!genuine_cell(b.commitments[i], b.indices[i], b.cells[i], b.proofs[i])) return "Ok 0";
  }
  return "Ok 1";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  Batch batch;
  // Zero entries makes an empty batch; the pop cases below then find nothing to remove.
  const size_t n = data.ConsumeIntegralInRange<size_t>(0, 6);
  for (size_t i = 0; i < n; ++i) add_entry(data, batch);
  // Values 5 to 15 keep the counts equal, so 4 inputs in 16 drop the last element of one list.
  switch (data.ConsumeIntegralInRange<int>(0, 15)) {  // 0 (and most values): equal counts
    case 1:
      if (!batch.commitments.empty()) batch.commitments.pop_back();
      break;
    case 2:
      if (!batch.indices.empty()) batch.indices.pop_back();
      break;
    case 3:
      if (!batch.cells.empty()) batch.cells.pop_back();
      break;
    case 4:
      if (!batch.proofs.empty()) batch.proofs.pop_back();
      break;
    default:
      break;
  }

  // Each list hands over its own count, so the library sees exactly the mismatch produced above.
  const PointerList c(batch.commitments), l(batch.cells), p(batch.proofs);
  Outputs out;
  FUZZ_EXPECT_EQ(verdict_outcome(lumora_verify_cell_kzg_proof_batch(
                                     context(), c.count(), c.data(), batch.indices.size(),
                                     data_or_null(batch.indices), l.count(), l.data(), p.count(),
                                     p.data(), out.verdict()),
                                 out),
                 expected_outcome(batch));
  return 0;
}
