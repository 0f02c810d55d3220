// Every conformance vector once more, through the C ABI of the shipped shared
// library. Items of the wrong length cannot be passed to fixed-size
// parameters: they count as rejected by the caller's size check, and their
// expected output must be null. On every error the output buffers and the
// verdict byte must keep their previous contents.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lumora.h"
#include "testing/c_api_gtest.hpp"
#include "testing/vectors.hpp"

namespace {

using c_api_testing::Bytes;
using c_api_testing::outcome;
using c_api_testing::Outputs;
using lumora_testing::all_sized;
using lumora_testing::bytes_list_of;
using lumora_testing::bytes_of;
using lumora_testing::indices_of;
using lumora_testing::Ran;
using lumora_testing::VectorCase;

// Null expected output: an error with a message and nothing written.
// Otherwise Ok, and `compare` checks what was written.
template <class Compare>
void expect_produced(const VectorCase& c, CResult result, const Outputs& out, Compare compare) {
  // outcome frees any message and returns either "Ok" or the message text, so the result is
  // consumed exactly once here.
  const std::string got = outcome(result);
  // A null expected output marks an input that the library must reject.
  if (c.output.IsNull()) {
    EXPECT_NE(got, "Ok") << c.name << ": expected an error";
    // Outputs starts every byte as MARK; untouched fails if any buffer or the verdict byte
    // changed.
    EXPECT_TRUE(out.untouched()) << c.name << ": an output was written on error";
    return;
  }
  // ASSERT returns from this function on a mismatch, so compare never reads buffers that were left
  // unwritten.
  ASSERT_EQ(got, "Ok") << c.name;
  compare();
}

// Null: an error, the verdict byte untouched. true/false: Ok and exactly 1/0.
void expect_verdict(const VectorCase& c, CResult result, const Outputs& out) {
  const std::string got = outcome(result);
  // A null expected output here means malformed input, which must come back as Err instead of as a
  // false verdict.
  if (c.output.IsNull()) {
    EXPECT_NE(got, "Ok") << c.name << ": malformed input must be an error, not a verdict";
    EXPECT_EQ(out.verdict_byte, Outputs::VERDICT_MARK) << c.name << ": verdict written on error";
    return;
  }
  ASSERT_EQ(got, "Ok") << c.name;
  // The raw byte is compared, so a verdict stored as any value other than 0 or 1 fails even though
  // it would read as true.
  EXPECT_EQ(out.verdict_byte, c.output.as<bool>() ? 1 : 0) << c.name;
}

void expect_cells_and_proofs(const VectorCase& c, const YAML::Node& cells, const YAML::Node* proofs,
                             const Outputs& out) {
  // The whole output list is compared with the expected list, so the expected count must equal the
  // number of output buffers in Outputs.
  EXPECT_EQ(out.cells, bytes_list_of(cells)) << c.name;
  // compute_cells produces no proofs, so its runner passes null to skip this check.
  if (proofs != nullptr) {
    EXPECT_EQ(out.proofs, bytes_list_of(*proofs)) << c.name;
  }
}

Ran run_blob_to_kzg_commitment(const DASContext* ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  // A wrong-sized blob cannot be passed to a fixed-size parameter. The case counts as rejected by
  // the caller, and the export is not called.
  if (blob.size() != LUMORA_BYTES_PER_BLOB) return Ran::RejectedBySize;
  Outputs out;
  expect_produced(c, lumora_blob_to_kzg_commitment(ctx, blob.data(), out.commitment.data()), out,
                  [&] { EXPECT_EQ(out.commitment, bytes_of(c.output)) << c.name; });
  return Ran::Called;
}

Ran run_compute_cells(const DASContext* ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  if (blob.size() != LUMORA_BYTES_PER_BLOB) return Ran::RejectedBySize;
  Outputs out;
  // cell_ptrs holds one pointer per marked cell buffer in out, so the export writes straight into
  // out.cells.
  expect_produced(c, lumora_compute_cells(ctx, blob.data(), out.cell_ptrs.data()), out,
                  [&] { expect_cells_and_proofs(c, c.output, nullptr, out); });
  return Ran::Called;
}

Ran run_compute_cells_and_kzg_proofs(const DASContext* ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  if (blob.size() != LUMORA_BYTES_PER_BLOB) return Ran::RejectedBySize;
  Outputs out;
  const CResult result = lumora_compute_cells_and_kzg_proofs(ctx, blob.data(), out.cell_ptrs.data(),
                                                             out.proof_ptrs.data());
  expect_produced(c, result, out, [&] {
    // The expected output is a pair, with cells at index 0 and proofs at index 1. The proofs node
    // is kept in a local so the pointer passed below stays valid.
    const YAML::Node proofs = c.output[1];
    expect_cells_and_proofs(c, c.output[0], &proofs, out);
  });
  return Ran::Called;
}

Ran run_recover_cells_and_kzg_proofs(const DASContext* ctx, const VectorCase& c) {
  const std::vector<Bytes> cells = bytes_list_of(c.input["cells"]);
  // Only cell sizes are checked. Indices are plain integers with no fixed size, so any index list
  // is passed through.
  if (!all_sized(cells, LUMORA_BYTES_PER_CELL)) return Ran::RejectedBySize;
  const std::vector<uint64_t> indices = indices_of(c.input["cell_indices"]);
  Outputs out;
  // The helper takes the vectors directly and writes into out.
  const CResult result = c_api_testing::recover(ctx, cells, indices, out);
  expect_produced(c, result, out, [&] {
    const YAML::Node proofs = c.output[1];
    expect_cells_and_proofs(c, c.output[0], &proofs, out);
  });
  return Ran::Called;
}

Ran run_verify_cell_kzg_proof_batch(const DASContext* ctx, const VectorCase& c) {
  const std::vector<Bytes> commitments = bytes_list_of(c.input["commitments"]);
  const std::vector<Bytes> cells = bytes_list_of(c.input["cells"]);
  const std::vector<Bytes> proofs = bytes_list_of(c.input["proofs"]);
  // One wrong-sized item in any of the three lists rejects the whole case.
  if (!all_sized(commitments, LUMORA_BYTES_PER_COMMITMENT) ||
      !all_sized(cells, LUMORA_BYTES_PER_CELL) || !all_sized(proofs, LUMORA_BYTES_PER_PROOF)) {
    return Ran::RejectedBySize;
  }
  const std::vector<uint64_t> indices = indices_of(c.input["cell_indices"]);
  Outputs out;
  const CResult result =
      c_api_testing::verify_cell_batch(ctx, commitments, indices, cells, proofs, out);
  expect_verdict(c, result, out);
  return Ran::Called;
}

Ran run_compute_kzg_proof(const DASContext* ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  const Bytes z = bytes_of(c.input["z"]);
  // Both fixed-size inputs must match; a wrong-sized z is treated like a wrong-sized blob.
  if (blob.size() != LUMORA_BYTES_PER_BLOB || z.size() != LUMORA_BYTES_PER_FIELD_ELEMENT) {
    return Ran::RejectedBySize;
  }
  Outputs out;
  const CResult result =
      lumora_compute_kzg_proof(ctx, blob.data(), z.data(), out.proof.data(), out.y.data());
  // proof and y go to separate marked buffers, and on Ok each is compared against its half of the
  // expected pair.
  expect_produced(c, result, out, [&] {
    EXPECT_EQ(out.proof, bytes_of(c.output[0])) << c.name;
    EXPECT_EQ(out.y, bytes_of(c.output[1])) << c.name;
  });
  return Ran::Called;
}

Ran run_compute_blob_kzg_proof(const DASContext* ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  const Bytes commitment = bytes_of(c.input["commitment"]);
  if (blob.size() != LUMORA_BYTES_PER_BLOB || commitment.size() != LUMORA_BYTES_PER_COMMITMENT) {
    return Ran::RejectedBySize;
  }
  Outputs out;
  const CResult result =
      lumora_compute_blob_kzg_proof(ctx, blob.data(), commitment.data(), out.proof.data());
  expect_produced(c, result, out, [&] { EXPECT_EQ(out.proof, bytes_of(c.output)) << c.name; });
  return Ran::Called;
}

Ran run_verify_kzg_proof(const DASContext* ctx, const VectorCase& c) {
  const Bytes commitment = bytes_of(c.input["commitment"]);
  const Bytes z = bytes_of(c.input["z"]);
  const Bytes y = bytes_of(c.input["y"]);
  const Bytes proof = bytes_of(c.input["proof"]);
  // All four inputs are fixed-size, so any one of the wrong length rejects the case.
  if (commitment.size() != LUMORA_BYTES_PER_COMMITMENT ||
      z.size() != LUMORA_BYTES_PER_FIELD_ELEMENT || y.size() != LUMORA_BYTES_PER_FIELD_ELEMENT ||
      proof.size() != LUMORA_BYTES_PER_PROOF) {
    return Ran::RejectedBySize;
  }
  Outputs out;
  // The verdict pointer comes from out, and expect_verdict then checks out's verdict_byte.
  expect_verdict(c,
                 lumora_verify_kzg_proof(ctx, commitment.data(), z.data(), y.data(), proof.data(),
                                         out.verdict()),
                 out);
  return Ran::Called;
}

Ran run_verify_blob_kzg_proof(const DASContext* ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  const Bytes commitment = bytes_of(c.input["commitment"]);
  const Bytes proof = bytes_of(c.input["proof"]);
  if (blob.size() != LUMORA_BYTES_PER_BLOB || commitment.size() != LUMORA_BYTES_PER_COMMITMENT ||
      proof.size() != LUMORA_BYTES_PER_PROOF) {
    return Ran::RejectedBySize;
  }
  Outputs out;
  expect_verdict(c,
                 lumora_verify_blob_kzg_proof(ctx, blob.data(), commitment.data(), proof.data(),
                                              out.verdict()),
                 out);
  return Ran::Called;
}

Ran run_verify_blob_kzg_proof_batch(const DASContext* ctx, const VectorCase& c) {
  const std::vector<Bytes> blobs = bytes_list_of(c.input["blobs"]);
  const std::vector<Bytes> commitments = bytes_list_of(c.input["commitments"]);
  const std::vector<Bytes> proofs = bytes_list_of(c.input["proofs"]);
  // Only the size of each item is checked here. Lists of different lengths still reach the export,
  // and the expected output says whether it must fail.
  if (!all_sized(blobs, LUMORA_BYTES_PER_BLOB) ||
      !all_sized(commitments, LUMORA_BYTES_PER_COMMITMENT) ||
      !all_sized(proofs, LUMORA_BYTES_PER_PROOF)) {
    return Ran::RejectedBySize;
  }
  Outputs out;
  // The helper takes the vectors and writes its verdict through out.
  const CResult result = c_api_testing::verify_blob_batch(ctx, blobs, commitments, proofs, out);
  expect_verdict(c, result, out);
  return Ran::Called;
}

using Suite = lumora_testing::Suite<const DASContext*>;

// Each name selects the vector suite its runner handles; for each case a runner reports either
// RejectedBySize or Called.
const Suite SUITES[] = {
    {"blob_to_kzg_commitment", run_blob_to_kzg_commitment},
    {"compute_kzg_proof", run_compute_kzg_proof},
    {"compute_blob_kzg_proof", run_compute_blob_kzg_proof},
    {"verify_kzg_proof", run_verify_kzg_proof},
    {"verify_blob_kzg_proof", run_verify_blob_kzg_proof},
    {"verify_blob_kzg_proof_batch", run_verify_blob_kzg_proof_batch},
    {"compute_cells", run_compute_cells},
    {"compute_cells_and_kzg_proofs", run_compute_cells_and_kzg_proofs},
    {"recover_cells_and_kzg_proofs", run_recover_cells_and_kzg_proofs},
    {"verify_cell_kzg_proof_batch", run_verify_cell_kzg_proof_batch},
};

// One test for all suites: each test process builds its own context.
TEST(CApiConformance, EverySuiteThroughTheCInterface) {
  LUMORA_REQUIRE_VECTORS();
  // One context, built with precomputation on first use and kept for the whole process, serves
  // every suite.
  const DASContext* ctx = c_api_testing::shared_context();
  // The suites run in the listed order against that same context.
  for (const Suite& suite : SUITES) lumora_testing::run_suite(suite, ctx);
}

}  // namespace
