// Every conformance vector of the cell operations, through a context with
// window tables and through one without. Inputs of the wrong size cannot be
// expressed with fixed-size spans: they count as rejected by the caller's
// size check, and their expected output must be null.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eip7594/tests/das_fixture.hpp"
#include "testing/vectors.hpp"

namespace {

using lumora_das_testing::outcome;
using lumora_serialization::BYTES_PER_BLOB;
using lumora_serialization::BYTES_PER_CELL;
using lumora_testing::all_sized;
using lumora_testing::Bytes;
using lumora_testing::bytes_list_of;
using lumora_testing::bytes_of;
using lumora_testing::fixed_views;
using lumora_testing::indices_of;
using lumora_testing::Ran;
using lumora_testing::VectorCase;

// The debug text of a well-formed batch whose proof check fails; verify cases compare outcomes
// against "Ok" or this string.
const std::string INVALID_PROOF = "Verifier(FK20(InvalidProof))";

// Converts cells to a byte list so the result can be compared with bytes_list_of of the vector's
// output; the overload below does the same for proofs.
std::vector<Bytes> to_bytes(const lumora::Cells& cells) {
  return lumora_das_testing::cell_bytes(cells);
}

std::vector<Bytes> to_bytes(const lumora::KZGProofs& proofs) {
  return lumora_das_testing::proof_bytes(proofs);
}

// Expects the result to match the case's output: null means any error.
template <class T, class Compare>
void expect_output(const VectorCase& c, const lumora::LumoraResult<T>& result, Compare compare) {
  // A null output accepts any error; which error occurred is not checked.
  if (c.output.IsNull()) {
    EXPECT_FALSE(result.has_value()) << c.name << ": expected an error";
    return;
  }
  // ASSERT stops the case here, so `compare` never runs on an error; the message shows the outcome
  // that was received.
  ASSERT_TRUE(result.has_value()) << c.name << ": " << outcome(result);
  compare(*result);
}

Ran run_blob_to_kzg_commitment(const lumora::DASContext& ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  // A blob of the wrong size is reported as rejected by size without calling the context.
  if (blob.size() != BYTES_PER_BLOB) return Ran::RejectedBySize;
  const auto result = ctx.blob_to_kzg_commitment(lumora_das_testing::blob_ref(blob));
  expect_output(c, result, [&](const lumora::KZGCommitment& commitment) {
    EXPECT_EQ(Bytes(commitment.begin(), commitment.end()), bytes_of(c.output)) << c.name;
  });
  return Ran::Called;
}

Ran run_compute_cells(const lumora::DASContext& ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  if (blob.size() != BYTES_PER_BLOB) return Ran::RejectedBySize;
  const auto result = ctx.compute_cells(lumora_das_testing::blob_ref(blob));
  expect_output(c, result, [&](const lumora::Cells& cells) {
    EXPECT_EQ(to_bytes(cells), bytes_list_of(c.output)) << c.name;
  });
  return Ran::Called;
}

Ran run_compute_cells_and_kzg_proofs(const lumora::DASContext& ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  if (blob.size() != BYTES_PER_BLOB) return Ran::RejectedBySize;
  const auto result = ctx.compute_cells_and_kzg_proofs(lumora_das_testing::blob_ref(blob));
  expect_output(c, result, [&](const lumora::CellsAndProofs& out) {
    // The vector's output is a pair: index 0 holds the cells and index 1 holds the proofs.
    EXPECT_EQ(to_bytes(out.cells), bytes_list_of(c.output[0])) << c.name;
    EXPECT_EQ(to_bytes(out.proofs), bytes_list_of(c.output[1])) << c.name;
  });
  return Ran::Called;
}

Ran run_recover_cells_and_kzg_proofs(const lumora::DASContext& ctx, const VectorCase& c) {
  const std::vector<Bytes> cells = bytes_list_of(c.input["cells"]);
  // One cell of the wrong size rejects the whole case. The cell indices are not size-checked and
  // go straight through indices_of.
  if (!all_sized(cells, BYTES_PER_CELL)) return Ran::RejectedBySize;
  const auto refs = fixed_views<BYTES_PER_CELL>(cells);
  const auto result = ctx.recover_cells_and_kzg_proofs(indices_of(c.input["cell_indices"]), refs);
  expect_output(c, result, [&](const lumora::CellsAndProofs& out) {
    EXPECT_EQ(to_bytes(out.cells), bytes_list_of(c.output[0])) << c.name;
    EXPECT_EQ(to_bytes(out.proofs), bytes_list_of(c.output[1])) << c.name;
  });
  return Ran::Called;
}

Ran run_verify_cell_kzg_proof_batch(const lumora::DASContext& ctx, const VectorCase& c) {
  const std::vector<Bytes> commitments = bytes_list_of(c.input["commitments"]);
  const std::vector<Bytes> cells = bytes_list_of(c.input["cells"]);
  const std::vector<Bytes> proofs = bytes_list_of(c.input["proofs"]);
  // Commitments and proofs must each be 48 bytes, the size of a compressed G1 point.
  if (!all_sized(commitments, 48) || !all_sized(cells, BYTES_PER_CELL) || !all_sized(proofs, 48)) {
    return Ran::RejectedBySize;
  }
  const auto result = ctx.verify_cell_kzg_proof_batch(
      fixed_views<48>(commitments), indices_of(c.input["cell_indices"]),
      fixed_views<BYTES_PER_CELL>(cells), fixed_views<48>(proofs));
  const std::string got = outcome(result);
  // A null output must produce an error other than the invalid-proof verdict, so malformed input
  // that reached the pairing check would fail here.
  if (c.output.IsNull()) {
    EXPECT_NE(got, "Ok") << c.name;
    EXPECT_NE(got, INVALID_PROOF) << c.name << ": malformed input must be an error, not a verdict";
  } else {
    // true maps to "Ok" and false to INVALID_PROOF, so a false case that ends in a decoding or
    // index error also fails.
    EXPECT_EQ(got, c.output.as<bool>() ? "Ok" : INVALID_PROOF) << c.name;
  }
  return Ran::Called;
}

using Suite = lumora_testing::Suite<const lumora::DASContext&>;

// Each suite pairs a vector directory name with its runner; every runner receives the same
// context.
const Suite SUITES[] = {
    {"blob_to_kzg_commitment", run_blob_to_kzg_commitment},
    {"compute_cells", run_compute_cells},
    {"compute_cells_and_kzg_proofs", run_compute_cells_and_kzg_proofs},
    {"recover_cells_and_kzg_proofs", run_recover_cells_and_kzg_proofs},
    {"verify_cell_kzg_proof_batch", run_verify_cell_kzg_proof_batch},
};

// Runs all five suites against one shared context, with or without window tables.
void run_all_suites(bool use_precomp) {
  const lumora::DASContext& ctx = lumora_das_testing::context(use_precomp);
  // The note is passed with each suite so that failures show which of the two contexts produced
  // them.
  const std::string note = " (use_precomp=" + std::to_string(use_precomp) + ")";
  for (const Suite& suite : SUITES) lumora_testing::run_suite(suite, ctx, note);
}

TEST(Conformance7594, ContextWithoutTables) {
  LUMORA_REQUIRE_VECTORS();
  run_all_suites(false);
}

TEST(Conformance7594, ContextWithWindowTables) {
  LUMORA_REQUIRE_VECTORS();
  run_all_suites(true);
}

}  // namespace
