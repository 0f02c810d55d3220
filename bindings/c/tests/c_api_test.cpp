// Behaviour of the C interface that the conformance vectors do not pin down:
// the exact messages, empty lists given as null pointers, the verdict 0 of a
// failed check, and the lifecycle calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumora.h"
#include "testing/c_api_gtest.hpp"

namespace {

using c_api_testing::Bytes;
using c_api_testing::Extended;
using c_api_testing::outcome;
using c_api_testing::Outputs;

// A random blob with everything computed from it through the C interface.
Extended extend(const DASContext* ctx, uint64_t seed) {
  // Seeds give fixed blobs, since random_blob returns the same bytes for the same seed, so every
  // run sees the same cells, proofs and commitment.
  return c_api_testing::extend(ctx, c_api_testing::random_blob(seed), c_api_testing::expect_ok);
}

// These are the three counts the rest of the suite relies on: cells of 2048 bytes, proofs of 48
// bytes and 128 cells per extended blob. Both release calls must accept null, and the test passes
// by returning from them.
TEST(CApi, ConstantsAndNullReleases) {
  EXPECT_EQ(lumora_constant_bytes_per_cell(), 2048u);
  EXPECT_EQ(lumora_constant_bytes_per_proof(), 48u);
  EXPECT_EQ(lumora_constant_cells_per_ext_blob(), 128u);
  lumora_das_context_free(nullptr);
  lumora_free_error_message(nullptr);
}

// Each case runs one export on inputs it must reject and gives the exact
// message; no output buffer and no verdict byte may change.
TEST(CApi, ErrorsCarryTheirMessageAndWriteNothing) {
  // The process-wide context is built on first use and shared with the other tests; it is never
  // freed here.
  const DASContext* ctx = c_api_testing::shared_context();
  const Extended e = extend(ctx, 1);
  // This is a copy of the valid blob whose first field element is all 0xff bytes. That element is
  // non-canonical while the rest stays valid, so every blob export must fail on that element
  // alone.
  const Bytes bad_blob = [&] {
    Bytes blob = e.blob;
    for (size_t i = 0; i < LUMORA_BYTES_PER_FIELD_ELEMENT; ++i) blob[i] = 0xff;
    return blob;
  }();
  // Forty-eight zero bytes serve both as a commitment and as a proof; point_error gives the
  // message their decoding fails with.
  const Bytes zero_point(LUMORA_BYTES_PER_COMMITMENT, 0);
  const Bytes zero_scalar(LUMORA_BYTES_PER_FIELD_ELEMENT, 0);
  // The scalar modulus itself, the smallest value a scalar may not take, is used as z.
  const Bytes modulus(lumora_testing::SCALAR_MODULUS.begin(), lumora_testing::SCALAR_MODULUS.end());
  // This is the inner message for the 32 bytes of 0xff that replaced the bad blob's first element;
  // the expected texts below wrap it in the layers each export adds.
  const std::string bad_scalar = c_api_testing::scalar_error(Bytes(32, 0xff).data());
  const std::string zero_g1 = c_api_testing::point_error(zero_point.data());

  // The first 64 cells, the least recovery accepts (min_cells_needed is 64 in the messages below).
  const std::vector<Bytes> half(e.cells.begin(), e.cells.begin() + 64);
  const std::vector<uint64_t> first_64 = c_api_testing::first_indices(64);
  // These are indices 0 to 63 with the last set to 0, so 0 appears twice while the count stays 64;
  // recovery then fails on uniqueness rather than on count.
  std::vector<uint64_t> repeated_index = first_64;
  repeated_index[63] = 0;
  const std::vector<Bytes> one_commitment = {e.commitment};
  const std::vector<Bytes> one_cell = {e.cells[0]};
  const std::vector<Bytes> one_proof = {e.proofs[0]};
  // This index is past the last cell: valid indices run from 0 to 127.
  const std::vector<uint64_t> index_200 = {200};
  const std::vector<Bytes> two_blobs = {e.blob, e.blob};
  const std::vector<Bytes> two_proofs = {e.proofs[0], e.proofs[1]};

  // Each call gets its own Outputs, so the untouched check below sees only what that call wrote.
  struct Case {
    const char* name;
    std::function<CResult(Outputs&)> call;
    std::string message;
  };
  const Case cases[] = {
      {"blob batch of 2 blobs, 1 commitment, 2 proofs",
       [&](Outputs& out) {
         // Blobs and proofs agree on 2 but commitments have 1; the message reports all three
         // lengths.
         return c_api_testing::verify_blob_batch(ctx, two_blobs, one_commitment, two_proofs, out);
       },
       "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength { blobs_len: 2, "
       "commitments_len: 1, proofs_len: 2 }))"},
      {"cell batch with cell index 200",
       [&](Outputs& out) {
         return c_api_testing::verify_cell_batch(ctx, one_commitment, index_200, one_cell,
                                                 one_proof, out);
       },
       "Verifier(CellIndexOutOfRange { cell_index: 200, max_number_of_cells: 128 })"},
      {"cell batch of 1 commitment and empty null lists",
       [&](Outputs& out) {
         // The empty lists become null pointers with count 0. The export must accept them and
         // reject the call only for the length mismatch of 1 against 0.
         return c_api_testing::verify_cell_batch(ctx, one_commitment, {}, {}, {}, out);
       },
       "Verifier(BatchVerificationInputsMustHaveSameLength { commitment_indices_len: 1, "
       "cell_indices_len: 0, cells_len: 0, proofs_len: 0 })"},
      // Unlike the lists of pointers, these indices are read in place: a count
      // of 2^60 is compared like any other, not stopped.
      {"cell batch with 2^60 cell indices",
       [&](Outputs& out) {
         const c_api_testing::PointerList c(one_commitment), l(one_cell), p(one_proof);
         // The 2^60 count goes straight to the export with a pointer to one index; the expected
         // message spells it as 1152921504606846976.
         return lumora_verify_cell_kzg_proof_batch(ctx, c.count(), c.data(), uint64_t{1} << 60,
                                                   index_200.data(), l.count(), l.data(), p.count(),
                                                   p.data(), out.verdict());
       },
       "Verifier(BatchVerificationInputsMustHaveSameLength { commitment_indices_len: 1, "
       "cell_indices_len: 1152921504606846976, cells_len: 1, proofs_len: 1 })"},
      {"recovery from 63 cells",
       [&](Outputs& out) {
         // Cells 0 to 62 are one short of the 64 that recovery needs.
         const std::vector<Bytes> cells(half.begin(), half.begin() + 63);
         const std::vector<uint64_t> indices(first_64.begin(), first_64.begin() + 63);
         return c_api_testing::recover(ctx, cells, indices, out);
       },
       "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 63, min_cells_needed: 64 })"},
      {"recovery from no cells, null lists",
       [&](Outputs& out) {
         // Zero counts with null lists must still produce the count error.
         return lumora_recover_cells_and_proofs(ctx, 0, nullptr, 0, nullptr, out.cell_ptrs.data(),
                                                out.proof_ptrs.data());
       },
       "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 0, min_cells_needed: 64 })"},
      {"recovery with a repeated cell index",
       [&](Outputs& out) { return c_api_testing::recover(ctx, half, repeated_index, out); },
       "Recovery(CellIndicesNotUnique)"},
      {"recovery with 64 cells and 63 indices",
       [&](Outputs& out) {
         // This passes 64 cells but a count of 63 for the indices, so the two lengths disagree.
         const c_api_testing::PointerList list(half);
         return lumora_recover_cells_and_proofs(ctx, list.count(), list.data(), 63, first_64.data(),
                                                out.cell_ptrs.data(), out.proof_ptrs.data());
       },
       "Recovery(NumCellIndicesNotEqualToNumCells { num_cell_indices: 63, num_cells: 64 })"},
      {"commitment of a blob with a non-canonical element",
       [&](Outputs& out) {
         // The commitment and cell exports report the bad element with a bare Serialization error,
         // while the proof exports below add an EIP4844 layer around it.
         return lumora_blob_to_kzg_commitment(ctx, bad_blob.data(), out.commitment.data());
       },
       "Serialization(" + bad_scalar + ")"},
      {"cells of a blob with a non-canonical element",
       [&](Outputs& out) {
         return lumora_compute_cells(ctx, bad_blob.data(), out.cell_ptrs.data());
       },
       "Serialization(" + bad_scalar + ")"},
      {"cells and proofs of a blob with a non-canonical element",
       [&](Outputs& out) {
         return lumora_compute_cells_and_kzg_proofs(ctx, bad_blob.data(), out.cell_ptrs.data(),
                                                    out.proof_ptrs.data());
       },
       "Serialization(" + bad_scalar + ")"},
      {"KZG proof of a blob with a non-canonical element",
       [&](Outputs& out) {
         // z is zero, a canonical scalar, so only the blob can fail.
         return lumora_compute_kzg_proof(ctx, bad_blob.data(), zero_scalar.data(), out.proof.data(),
                                         out.y.data());
       },
       "EIP4844(Serialization(" + bad_scalar + "))"},
      {"KZG proof at z equal to the modulus",
       [&](Outputs& out) {
         // A valid blob is paired with z equal to the modulus; the expected message lists the
         // modulus bytes as they were given.
         return lumora_compute_kzg_proof(ctx, e.blob.data(), modulus.data(), out.proof.data(),
                                         out.y.data());
       },
       "EIP4844(Serialization(CouldNotDeserializeScalar { bytes: [115, 237, 167, 83, 41, 157, "
       "125, 72, 51, 57, 216, 8, 9, 161, 216, 5, 83, 189, 164, 2, 255, 254, 91, 254, 255, 255, "
       "255, 255, 0, 0, 0, 1] }))"},
      {"blob proof against a commitment that does not decode",
       [&](Outputs& out) {
         // The blob is valid and the commitment does not decode; the error must come before any
         // proof is written.
         return lumora_compute_blob_kzg_proof(ctx, e.blob.data(), zero_point.data(),
                                              out.proof.data());
       },
       "EIP4844(Serialization(" + zero_g1 + "))"},
      {"KZG proof check of a commitment of 48 zero bytes",
       [&](Outputs& out) {
         // Zero z and y are valid scalars and the proof is a real one, so only the commitment can
         // fail.
         return lumora_verify_kzg_proof(ctx, zero_point.data(), zero_scalar.data(),
                                        zero_scalar.data(), e.proofs[0].data(), out.verdict());
       },
       "EIP4844(Serialization(" + zero_g1 + "))"},
      {"blob proof check of a proof of 48 zero bytes",
       [&](Outputs& out) {
         // Here the commitment is valid and the proof is the part that does not decode.
         return lumora_verify_blob_kzg_proof(ctx, e.blob.data(), e.commitment.data(),
                                             zero_point.data(), out.verdict());
       },
       "EIP4844(Serialization(" + zero_g1 + "))"},
  };
  // Errors must leave every buffer at its marker: a call that wrote part of a result before
  // failing would fail untouched().
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outputs out;
    EXPECT_EQ(outcome(c.call(out)), c.message);
    EXPECT_TRUE(out.untouched());
  }
}

// Well-formed inputs that fail their pairing check: status Ok, no message,
// verdict exactly 0. The unchanged inputs verify (1), and empty batches given
// as null lists are valid.
TEST(CApi, VerdictsOfEveryVerifyingExport) {
  const DASContext* ctx = c_api_testing::shared_context();
  const Extended a = extend(ctx, 2);
  const Extended b = extend(ctx, 3);

  // z is all zero except its last byte, 7, which makes it a canonical scalar.
  Bytes z(LUMORA_BYTES_PER_FIELD_ELEMENT, 0);
  z[31] = 7;
  Outputs opened;
  // This opens a's polynomial at z; the proof and y are reused by the two KZG proof cases.
  ASSERT_EQ(outcome(lumora_compute_kzg_proof(ctx, a.blob.data(), z.data(), opened.proof.data(),
                                             opened.y.data())),
            "Ok");
  // Flipping one bit of y gives a well-formed claim that no longer matches the opening, so the
  // check must return 0 rather than an error.
  Bytes wrong_y = opened.y;
  wrong_y[31] ^= 1;
  // The blob proof for a is reused by the single and batch blob cases.
  Outputs blob_proof;
  ASSERT_EQ(outcome(lumora_compute_blob_kzg_proof(ctx, a.blob.data(), a.commitment.data(),
                                                  blob_proof.proof.data())),
            "Ok");

  // Indices 5, 77, 5 put cell 5 in the batch twice. With the right commitment the batch must still
  // verify, and with another blob's commitment it must give 0.
  const auto cell_batch = [&](const Extended& e, const Bytes& commitment, Outputs& out) {
    const std::vector<uint64_t> indices = {5, 77, 5};
    const std::vector<Bytes> commitments = {commitment, commitment, commitment};
    const std::vector<Bytes> cells = {e.cells[5], e.cells[77], e.cells[5]};
    const std::vector<Bytes> proofs = {e.proofs[5], e.proofs[77], e.proofs[5]};
    return c_api_testing::verify_cell_batch(ctx, commitments, indices, cells, proofs, out);
  };
  // An empty second_proof keeps b's own proof, and any other value replaces it; passing a's proof
  // there makes the batch fail.
  const auto blob_batch = [&](const Bytes& second_proof, Outputs& out) {
    // b's proof is computed on every call of the lambda. It is checked with EXPECT, so a failure
    // still lets the case run.
    Outputs b_proof;
    EXPECT_EQ(outcome(lumora_compute_blob_kzg_proof(ctx, b.blob.data(), b.commitment.data(),
                                                    b_proof.proof.data())),
              "Ok");
    const std::vector<Bytes> blobs = {a.blob, b.blob};
    const std::vector<Bytes> commitments = {a.commitment, b.commitment};
    const std::vector<Bytes> proofs = {blob_proof.proof,
                                       second_proof.empty() ? b_proof.proof : second_proof};
    return c_api_testing::verify_blob_batch(ctx, blobs, commitments, proofs, out);
  };

  struct Case {
    const char* name;
    std::function<CResult(Outputs&)> call;
    // This is the exact byte expected after the call, 0 or 1.
    unsigned char verdict;
  };
  const Case cases[] = {
      {"KZG proof",
       [&](Outputs& out) {
         return lumora_verify_kzg_proof(ctx, a.commitment.data(), z.data(), opened.y.data(),
                                        opened.proof.data(), out.verdict());
       },
       1},
      {"KZG proof with a wrong y",
       [&](Outputs& out) {
         return lumora_verify_kzg_proof(ctx, a.commitment.data(), z.data(), wrong_y.data(),
                                        opened.proof.data(), out.verdict());
       },
       0},
      {"blob proof",
       [&](Outputs& out) {
         return lumora_verify_blob_kzg_proof(ctx, a.blob.data(), a.commitment.data(),
                                             blob_proof.proof.data(), out.verdict());
       },
       1},
      {"blob proof against another blob's commitment",
       [&](Outputs& out) {
         return lumora_verify_blob_kzg_proof(ctx, a.blob.data(), b.commitment.data(),
                                             blob_proof.proof.data(), out.verdict());
       },
       0},
      {"blob batch", [&](Outputs& out) { return blob_batch({}, out); }, 1},
      {"blob batch with the first proof twice",
       [&](Outputs& out) { return blob_batch(blob_proof.proof, out); }, 0},
      {"empty blob batch as null lists",
       [&](Outputs& out) {
         // A batch of nothing is valid and verifies as 1.
         return lumora_verify_blob_kzg_proof_batch(ctx, 0, nullptr, 0, nullptr, 0, nullptr,
                                                   out.verdict());
       },
       1},
      {"cell batch with a repeated cell",
       [&](Outputs& out) { return cell_batch(a, a.commitment, out); }, 1},
      {"cell batch against another blob's commitment",
       [&](Outputs& out) { return cell_batch(a, b.commitment, out); }, 0},
      {"empty cell batch as null lists",
       [&](Outputs& out) {
         return lumora_verify_cell_kzg_proof_batch(ctx, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                                   nullptr, out.verdict());
       },
       1},
  };
  // Every case must return Ok, even those with verdict 0, since a failed check is not an error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outputs out;
    EXPECT_EQ(outcome(c.call(out)), "Ok");
    // The verdict is compared as a raw byte: the 0x5a marker of an unwritten verdict, or any byte
    // other than 0 and 1, fails this.
    EXPECT_EQ(out.verdict_byte, c.verdict);
  }
}

}  // namespace
