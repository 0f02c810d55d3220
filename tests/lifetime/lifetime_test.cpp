// Every error path of every C export, run on contexts that are created and
// released one after another. Under AddressSanitizer (CI runs this binary
// with detect_leaks=1) a leaked message, copy or context fails the run; in
// the other builds the heap in use must come back to where it was.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumora.h"
#include "testing/c_api_gtest.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Set when Clang reports AddressSanitizer or ThreadSanitizer; heap_in_use then returns nothing and
// the test skips its heap comparison.
#define LUMORA_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The GCC form of the same detection; defining the macro a second time with the same token is an
// allowed identical redefinition.
#define LUMORA_TEST_SANITIZED 1
#endif

namespace {

using c_api_testing::Bytes;
using c_api_testing::cells_at;
using c_api_testing::first_indices;
using c_api_testing::outcome;
using c_api_testing::Outputs;
using c_api_testing::recover;
using c_api_testing::verify_blob_batch;
using c_api_testing::verify_cell_batch;

// Producing exports and recovery report a bad element with this text unwrapped, e.g.
// "Serialization(<helper text for bad_scalar>)"; the EIP-4844 exports add one more layer through
// eip4844.
std::string scalar_error(const Bytes& bytes) {
  return "Serialization(" + c_api_testing::scalar_error(bytes.data()) + ")";
}
// Same wrapping for a 48-byte point; the helper's text depends on which decode rule the bytes
// break.
std::string point_error(const Bytes& bytes) {
  return "Serialization(" + c_api_testing::point_error(bytes.data()) + ")";
}
std::string eip4844(const std::string& inner) { return "EIP4844(" + inner + ")"; }

// Inputs computed once, on the first context: a blob with its commitment,
// cells, proofs and blob proof, an opening at z, and items that do not decode.
struct Inputs : c_api_testing::Extended {
  Bytes z = Bytes(32, 0x01);
  Bytes y;
  Bytes z_proof;

  // Used both as a bad field element and as a bad z or y; the test names treat these bytes as
  // non-canonical.
  Bytes bad_scalar = Bytes(32, 0xff);
  Bytes bad_blob;         // element 5 is bad_scalar
  Bytes bad_cell;         // element 9 of cell 10 is bad_scalar
  Bytes no_flag_point;    // 48 zero bytes: no compression flag
  Bytes off_subgroup;     // x = 0: on the curve, not in the subgroup
  Bytes x_too_large;      // x above the base-field modulus
  Bytes broken_infinity;  // the identity with a stray bit
};

// Runs on the first context only, and its result is reused by every later round. extend fills the
// inherited members with expect_ok, and the opening at z supplies y and z_proof. Failures here
// only EXPECT, so the cases still run.
Inputs make_inputs(const DASContext* ctx) {
  Inputs in;
  // Assigns through the base reference, so only the inherited members change and the member
  // initializers for z and bad_scalar stay.
  static_cast<c_api_testing::Extended&>(in) =
      c_api_testing::extend(ctx, c_api_testing::random_blob(77), c_api_testing::expect_ok);
  Outputs opening;
  // EXPECT rather than ASSERT: gtest's ASSERT macros return from the function and only compile in
  // functions that return void.
  EXPECT_EQ(outcome(lumora_compute_kzg_proof(ctx, in.blob.data(), in.z.data(), opening.proof.data(),
                                             opening.y.data())),
            "Ok");
  in.y = opening.y;
  in.z_proof = opening.proof;

  in.bad_blob = in.blob;
  // Element 5 starts at byte 5 * 32 = 160, so the 32 bytes of 0xff replace exactly that element
  // and leave the others as they were.
  std::copy(in.bad_scalar.begin(), in.bad_scalar.end(), in.bad_blob.begin() + 5 * 32);
  // A copy of cells[10] keeps the right size, so only the decode of element 9 (bytes 288 to 319)
  // fails; cases pair it with index 10 and proofs[10].
  in.bad_cell = in.cells[10];
  std::copy(in.bad_scalar.begin(), in.bad_scalar.end(), in.bad_cell.begin() + 9 * 32);
  in.no_flag_point = Bytes(48, 0);
  in.off_subgroup = Bytes(48, 0);
  in.off_subgroup[0] = 0x80;
  in.x_too_large = Bytes(48, 0xff);
  in.x_too_large[0] = 0x9f;
  in.broken_infinity = Bytes(48, 0);
  in.broken_infinity[0] = 0xc0;
  // Sets the last byte as well, so the bytes after the flag byte are not all zero.
  in.broken_infinity[47] = 1;
  return in;
}

// One row of the table: call writes into a fresh Outputs, and expected builds the wanted text from
// the inputs because the messages embed the helper's decode text.
struct Case {
  const char* name;
  std::function<CResult(const DASContext*, const Inputs&, Outputs&)> call;
  std::function<std::string(const Inputs&)> expected;  // a message, or "Ok" with a verdict
  // When true, the call must succeed, and its verdict byte is appended to "Ok" before the
  // comparison, as in "Ok 0".
  bool verifying = false;
};

// A function-local static built on the first call, so every round runs the same cases in the same
// order.
const std::vector<Case>& cases() {
  // A case marked "(before X)" holds a second bad input whose error text would differ, so the
  // expected message fixes which check the export runs first.
  static const std::vector<Case> table = {
      // Producing exports.
      {"commitment: non-canonical element",
       [](auto ctx, auto& in, auto& out) {
         return lumora_blob_to_kzg_commitment(ctx, in.bad_blob.data(), out.commitment.data());
       },
       [](auto& in) { return scalar_error(in.bad_scalar); }},
      {"cells: non-canonical element",
       [](auto ctx, auto& in, auto& out) {
         return lumora_compute_cells(ctx, in.bad_blob.data(), out.cell_ptrs.data());
       },
       [](auto& in) { return scalar_error(in.bad_scalar); }},
      {"cells and proofs: non-canonical element",
       [](auto ctx, auto& in, auto& out) {
         return lumora_compute_cells_and_kzg_proofs(ctx, in.bad_blob.data(), out.cell_ptrs.data(),
                                                    out.proof_ptrs.data());
       },
       [](auto& in) { return scalar_error(in.bad_scalar); }},
      {"KZG proof: non-canonical blob element (before a bad z)",
       [](auto ctx, auto& in, auto& out) {
         // Both the blob and z hold bad_scalar; the expected text is the wrapped scalar error.
         return lumora_compute_kzg_proof(ctx, in.bad_blob.data(), in.bad_scalar.data(),
                                         out.proof.data(), out.y.data());
       },
       [](auto& in) { return eip4844(scalar_error(in.bad_scalar)); }},
      {"KZG proof: non-canonical z",
       [](auto ctx, auto& in, auto& out) {
         return lumora_compute_kzg_proof(ctx, in.blob.data(), in.bad_scalar.data(),
                                         out.proof.data(), out.y.data());
       },
       [](auto& in) { return eip4844(scalar_error(in.bad_scalar)); }},
      {"blob proof: non-canonical blob element (before a bad commitment)",
       [](auto ctx, auto& in, auto& out) {
         // The blob is bad and the commitment has no flag; a scalar error means the blob is
         // decoded before the commitment.
         return lumora_compute_blob_kzg_proof(ctx, in.bad_blob.data(), in.no_flag_point.data(),
                                              out.proof.data());
       },
       [](auto& in) { return eip4844(scalar_error(in.bad_scalar)); }},
      {"blob proof: commitment outside the subgroup",
       [](auto ctx, auto& in, auto& out) {
         return lumora_compute_blob_kzg_proof(ctx, in.blob.data(), in.off_subgroup.data(),
                                              out.proof.data());
       },
       [](auto& in) { return eip4844(point_error(in.off_subgroup)); }},
      // Recovery, in the order of its checks.
      {"recovery: 64 cells, 65 indices",
       [](auto ctx, auto& in, auto& out) {
         // 64 cells but 65 indices: the count comparison comes before any check on the indices
         // themselves.
         return recover(ctx, cells_at(in.cells, first_indices(64)), first_indices(65), out);
       },
       [](auto&) {
         return std::string(
             "Recovery(NumCellIndicesNotEqualToNumCells { num_cell_indices: 65, "
             "num_cells: 64 })");
       }},
      {"recovery: index 2^64 - 1 (before a repeated one)",
       [](auto ctx, auto& in, auto& out) {
         // Index 1 repeats index 0 and index 2 is out of range; the range error is expected, so
         // ranges are checked before uniqueness.
         std::vector<uint64_t> indices = first_indices(64);
         indices[1] = 0;
         indices[2] = UINT64_MAX;
         return recover(ctx, cells_at(in.cells, first_indices(64)), indices, out);
       },
       [](auto&) {
         // 18446744073709551615 is 2^64 - 1 printed in decimal; valid indices run from 0 to 127.
         return std::string(
             "Recovery(CellIndexOutOfRange { cell_index: 18446744073709551615, "
             "max_number_of_cells: 128 })");
       }},
      {"recovery: repeated index (before too few cells)",
       [](auto ctx, auto& in, auto& out) {
         // Ten indices with the last one changed to 3: a repeat among too few cells, and the
         // uniqueness error comes first.
         std::vector<uint64_t> indices = first_indices(10);
         indices[9] = 3;
         return recover(ctx, cells_at(in.cells, indices), indices, out);
       },
       [](auto&) { return std::string("Recovery(CellIndicesNotUnique)"); }},
      {"recovery: 63 cells (before a bad element)",
       [](auto ctx, auto& in, auto& out) {
         // 63 cells, one with a bad element: the count error wins, so no cell is decoded before
         // the count is met.
         std::vector<Bytes> cells = cells_at(in.cells, first_indices(63));
         cells[10] = in.bad_cell;
         return recover(ctx, cells, first_indices(63), out);
       },
       [](auto&) {
         return std::string(
             "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 63, "
             "min_cells_needed: 64 })");
       }},
      {"recovery: no cells, null lists",
       [](auto ctx, auto&, auto& out) { return recover(ctx, {}, {}, out); },
       [](auto&) {
         return std::string(
             "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 0, "
             "min_cells_needed: 64 })");
       }},
      {"recovery: non-canonical element",
       [](auto ctx, auto& in, auto& out) {
         // Once 64 distinct cells are given, the bad element of cell 10 surfaces as a bare
         // Serialization error with no Recovery wrapper.
         std::vector<Bytes> cells = cells_at(in.cells, first_indices(64));
         cells[10] = in.bad_cell;
         return recover(ctx, cells, first_indices(64), out);
       },
       [](auto& in) { return scalar_error(in.bad_scalar); }},
      {"recovery: 65 cells off one polynomial",
       [](auto ctx, auto& in, auto& out) {
         // Cell 64 is given cell 0's contents, so the 65 cells do not lie on one polynomial. The
         // expected text ends in a space, so only that prefix is compared.
         std::vector<Bytes> cells = cells_at(in.cells, first_indices(65));
         cells[64] = in.cells[0];
         return recover(ctx, cells, first_indices(65), out);
       },
       [](auto&) { return std::string("Recovery(ReedSolomon(PolynomialHasInvalidLength { "); }},
      // Cell batch, in the order of its checks.
      {"cell batch: one index fewer",
       [](auto ctx, auto& in, auto& out) {
         // Each length mismatch reports all four lengths; the size of the commitment list shows as
         // commitment_indices_len.
         return verify_cell_batch(ctx, {in.commitment, in.commitment}, {0},
                                  {in.cells[0], in.cells[1]}, {in.proofs[0], in.proofs[1]}, out);
       },
       [](auto&) {
         return std::string(
             "Verifier(BatchVerificationInputsMustHaveSameLength { "
             "commitment_indices_len: 2, cell_indices_len: 1, cells_len: 2, "
             "proofs_len: 2 })");
       }},
      {"cell batch: one cell fewer",
       [](auto ctx, auto& in, auto& out) {
         return verify_cell_batch(ctx, {in.commitment, in.commitment}, {0, 1}, {in.cells[0]},
                                  {in.proofs[0], in.proofs[1]}, out);
       },
       [](auto&) {
         return std::string(
             "Verifier(BatchVerificationInputsMustHaveSameLength { "
             "commitment_indices_len: 2, cell_indices_len: 2, cells_len: 1, "
             "proofs_len: 2 })");
       }},
      {"cell batch: one proof more",
       [](auto ctx, auto& in, auto& out) {
         return verify_cell_batch(ctx, {in.commitment}, {0}, {in.cells[0]},
                                  {in.proofs[0], in.proofs[1]}, out);
       },
       [](auto&) {
         return std::string(
             "Verifier(BatchVerificationInputsMustHaveSameLength { "
             "commitment_indices_len: 1, cell_indices_len: 1, cells_len: 1, "
             "proofs_len: 2 })");
       }},
      {"cell batch: index 128 (before a bad commitment)",
       [](auto ctx, auto& in, auto& out) {
         // Index 128 is one past the last valid index, 127; the range error comes before the bad
         // commitment is decoded.
         return verify_cell_batch(ctx, {in.no_flag_point}, {128}, {in.cells[0]}, {in.proofs[0]},
                                  out);
       },
       [](auto&) {
         return std::string(
             "Verifier(CellIndexOutOfRange { cell_index: 128, max_number_of_cells: 128 })");
       }},
      {"cell batch: second commitment without its flag (before a bad proof)",
       [](auto ctx, auto& in, auto& out) {
         // The second commitment fails although the first proof is also bad, so every commitment
         // is decoded before any proof.
         return verify_cell_batch(ctx, {in.commitment, in.no_flag_point}, {0, 1},
                                  {in.cells[0], in.cells[1]}, {in.x_too_large, in.proofs[1]}, out);
       },
       [](auto& in) { return point_error(in.no_flag_point); }},
      {"cell batch: proof with x above the field modulus (before a bad cell)",
       [](auto ctx, auto& in, auto& out) {
         // The proof fails before the cell's bad element is reached.
         return verify_cell_batch(ctx, {in.commitment}, {10}, {in.bad_cell}, {in.x_too_large}, out);
       },
       [](auto& in) { return point_error(in.x_too_large); }},
      {"cell batch: non-canonical element",
       [](auto ctx, auto& in, auto& out) {
         // With a valid proof, the bad element comes out as a bare Serialization error.
         return verify_cell_batch(ctx, {in.commitment}, {10}, {in.bad_cell}, {in.proofs[10]}, out);
       },
       [](auto& in) { return scalar_error(in.bad_scalar); }},
      {"cell batch: wrong cell",
       [](auto ctx, auto& in, auto& out) {
         // Everything decodes, but cell 11 does not match proof 10 at index 10: Ok with verdict 0.
         return verify_cell_batch(ctx, {in.commitment}, {10}, {in.cells[11]}, {in.proofs[10]}, out);
       },
       [](auto&) { return std::string("Ok 0"); }, true},
      // Single KZG proof, decoded as commitment, proof, z, y.
      {"KZG check: commitment with a broken identity (before a bad proof)",
       [](auto ctx, auto& in, auto& out) {
         // Decode order here is commitment, proof, z, y; the commitment's error comes before the
         // missing flag of the proof.
         return lumora_verify_kzg_proof(ctx, in.broken_infinity.data(), in.z.data(), in.y.data(),
                                        in.no_flag_point.data(), out.verdict());
       },
       [](auto& in) { return eip4844(point_error(in.broken_infinity)); }},
      {"KZG check: proof outside the subgroup (before a bad z)",
       [](auto ctx, auto& in, auto& out) {
         return lumora_verify_kzg_proof(ctx, in.commitment.data(), in.bad_scalar.data(),
                                        in.y.data(), in.off_subgroup.data(), out.verdict());
       },
       [](auto& in) { return eip4844(point_error(in.off_subgroup)); }},
      {"KZG check: non-canonical z (before a bad y)",
       [](auto ctx, auto& in, auto& out) {
         // Passes the first 32 bytes of bad_blob as y; the error from z is expected.
         return lumora_verify_kzg_proof(ctx, in.commitment.data(), in.bad_scalar.data(),
                                        in.bad_blob.data(), in.z_proof.data(), out.verdict());
       },
       [](auto& in) { return eip4844(scalar_error(in.bad_scalar)); }},
      {"KZG check: non-canonical y",
       [](auto ctx, auto& in, auto& out) {
         return lumora_verify_kzg_proof(ctx, in.commitment.data(), in.z.data(),
                                        in.bad_scalar.data(), in.z_proof.data(), out.verdict());
       },
       [](auto& in) { return eip4844(scalar_error(in.bad_scalar)); }},
      {"KZG check: wrong y",
       [](auto ctx, auto& in, auto& out) {
         // z's bytes passed as y decode fine but give a wrong opening, so the verdict is 0.
         return lumora_verify_kzg_proof(ctx, in.commitment.data(), in.z.data(), in.z.data(),
                                        in.z_proof.data(), out.verdict());
       },
       [](auto&) { return std::string("Ok 0"); }, true},
      // Blob proof check, decoded as blob, commitment, proof.
      {"blob check: non-canonical element (before a bad commitment)",
       [](auto ctx, auto& in, auto& out) {
         // The blob is decoded before the commitment, so its scalar error is reported.
         return lumora_verify_blob_kzg_proof(ctx, in.bad_blob.data(), in.no_flag_point.data(),
                                             in.blob_proof.data(), out.verdict());
       },
       [](auto& in) { return eip4844(scalar_error(in.bad_scalar)); }},
      {"blob check: commitment outside the subgroup (before a bad proof)",
       [](auto ctx, auto& in, auto& out) {
         // The commitment is decoded before the proof, whose x is too large.
         return lumora_verify_blob_kzg_proof(ctx, in.blob.data(), in.off_subgroup.data(),
                                             in.x_too_large.data(), out.verdict());
       },
       [](auto& in) { return eip4844(point_error(in.off_subgroup)); }},
      {"blob check: proof without its flag",
       [](auto ctx, auto& in, auto& out) {
         return lumora_verify_blob_kzg_proof(ctx, in.blob.data(), in.commitment.data(),
                                             in.no_flag_point.data(), out.verdict());
       },
       [](auto& in) { return eip4844(point_error(in.no_flag_point)); }},
      {"blob check: another proof",
       [](auto ctx, auto& in, auto& out) {
         // z_proof decodes, but it opens the blob at z, not for the blob check: verdict 0.
         return lumora_verify_blob_kzg_proof(ctx, in.blob.data(), in.commitment.data(),
                                             in.z_proof.data(), out.verdict());
       },
       [](auto&) { return std::string("Ok 0"); }, true},
      // Blob batch: lengths, then every blob, every commitment, every proof.
      {"blob batch: 1 blob, 2 commitments, 2 proofs",
       [](auto ctx, auto& in, auto& out) {
         // The batch length error lists blobs, commitments and proofs, wrapped as
         // EIP4844(Verifier(...)).
         return verify_blob_batch(ctx, {in.blob}, {in.commitment, in.commitment},
                                  {in.blob_proof, in.blob_proof}, out);
       },
       [](auto&) {
         return std::string(
             "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength { "
             "blobs_len: 1, commitments_len: 2, proofs_len: 2 }))");
       }},
      {"blob batch: 2 blobs, 2 commitments, no proofs",
       [](auto ctx, auto& in, auto& out) {
         return verify_blob_batch(ctx, {in.blob, in.blob}, {in.commitment, in.commitment}, {}, out);
       },
       [](auto&) {
         return std::string(
             "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength { "
             "blobs_len: 2, commitments_len: 2, proofs_len: 0 }))");
       }},
      {"blob batch: second blob bad (before a bad first commitment)",
       [](auto ctx, auto& in, auto& out) {
         // The second blob fails ahead of the first commitment, so all blobs are decoded before
         // any commitment.
         return verify_blob_batch(ctx, {in.blob, in.bad_blob}, {in.no_flag_point, in.commitment},
                                  {in.blob_proof, in.blob_proof}, out);
       },
       [](auto& in) { return eip4844(scalar_error(in.bad_scalar)); }},
      {"blob batch: second commitment bad (before a bad first proof)",
       [](auto ctx, auto& in, auto& out) {
         // Likewise all commitments are decoded before any proof.
         return verify_blob_batch(ctx, {in.blob, in.blob}, {in.commitment, in.x_too_large},
                                  {in.off_subgroup, in.blob_proof}, out);
       },
       [](auto& in) { return eip4844(point_error(in.x_too_large)); }},
      {"blob batch: first proof bad",
       [](auto ctx, auto& in, auto& out) {
         return verify_blob_batch(ctx, {in.blob, in.blob}, {in.commitment, in.commitment},
                                  {in.off_subgroup, in.blob_proof}, out);
       },
       [](auto& in) { return eip4844(point_error(in.off_subgroup)); }},
      {"blob batch: a proof twice",
       [](auto ctx, auto& in, auto& out) {
         // Two well-formed proofs, one of them z_proof, give verdict 0 instead of an error.
         return verify_blob_batch(ctx, {in.blob, in.blob}, {in.commitment, in.commitment},
                                  {in.blob_proof, in.z_proof}, out);
       },
       [](auto&) { return std::string("Ok 0"); }, true},
  };
  return table;
}

// Runs the whole table on one context.
void run_every_case(const DASContext* ctx, const Inputs& in) {
  // Each case gets a fresh Outputs, so untouched() judges only what that one call wrote.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Outputs out;
    std::string got = outcome(c.call(ctx, in, out));
    const std::string expected = c.expected(in);
    if (c.verifying) {
      // ASSERT ends this run of the table if a verifying call fails, since its verdict byte would
      // mean nothing.
      ASSERT_EQ(got, "Ok");
      // Appended in two steps: GCC 12 at -O3 flags the temporary's concatenation
      // with a false -Wrestrict.
      got += ' ';
      // The verdict is appended as a decimal number, e.g. "Ok" + ' ' + "0" gives "Ok 0".
      got += std::to_string(out.verdict_byte);
      EXPECT_EQ(got, expected);
    } else if (expected.back() == ' ') {  // a prefix: the decoder's numbers are its own
      // rfind(expected, 0) returns 0 only when got starts with expected.
      EXPECT_EQ(got.rfind(expected, 0), 0u) << got;
      // A failing call must leave every output buffer as it was.
      EXPECT_TRUE(out.untouched());
    } else {
      EXPECT_EQ(got, expected);
      EXPECT_TRUE(out.untouched());
    }
  }
}

// Bytes the allocator has handed out on the main arena and as mappings; under
// a sanitizer the allocator is the sanitizer's, and its leak checker decides.
std::optional<size_t> heap_in_use() {
#ifdef LUMORA_TEST_SANITIZED
  return std::nullopt;
#else
  // In glibc, uordblks counts bytes in allocated chunks and hblkhd counts bytes in mmapped blocks;
  // their sum is the heap in use.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

TEST(Lifetime, EveryErrorPathOnContextsCreatedAndReleasedInALoop) {
  // Inputs are built on round 0's context and kept for the later rounds.
  std::unique_ptr<Inputs> inputs;
  std::optional<size_t> after_first;
  // Tables or not, released each time; the first round warms up the pools.
  const bool precomp[] = {false, true, false, false};
  for (size_t round = 0; round < std::size(precomp); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DASContext* ctx = lumora_das_context_new(precomp[round]);
    if (!inputs) inputs = std::make_unique<Inputs>(make_inputs(ctx));
    run_every_case(ctx, *inputs);
    lumora_das_context_free(ctx);
    // The baseline is taken after round 0 is freed, so memory that round 0 leaves cached in the
    // pools counts as part of the baseline.
    if (round == 0) after_first = heap_in_use();
  }
  // Three more contexts (one with 96 MiB of tables) and three more runs of
  // the table leave the heap as they found it, give or take the pools' caches.
  if (const std::optional<size_t> after_all = heap_in_use()) {
    // Allows 32u << 10 = 32768 bytes of growth over the baseline; under a sanitizer after_all is
    // empty and the check is skipped.
    EXPECT_LT(*after_all, *after_first + (32u << 10)) << *after_first << " -> " << *after_all;
  }
}

}  // namespace
