// Every conformance vector of the EIP-4844 proof operations through one
// context. An input of the wrong size cannot be expressed with fixed-size
// spans: it counts as rejected by the caller's size check, and its expected
// output must be null.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eip4844/tests/eip4844_fixture.hpp"
#include "testing/vectors.hpp"

namespace {

using eip4844_testing::blob_ref;
using eip4844_testing::Bytes;
using eip4844_testing::bytes32;
using eip4844_testing::bytes48;
using eip4844_testing::INVALID_PROOF;
using eip4844_testing::outcome;
using lumora_serialization::BYTES_PER_BLOB;
using lumora_testing::all_sized;
using lumora_testing::bytes_list_of;
using lumora_testing::bytes_of;
using lumora_testing::fixed_views;
using lumora_testing::Ran;
using lumora_testing::VectorCase;

// A null output must be an input error, never Ok nor the verdict false.
template <class T>
void expect_rejected(const VectorCase& c, const lumora::LumoraResult<T>& result) {
  // outcome renders the result as text. A rejection must be neither Ok nor the InvalidProof
  // verdict, and must begin with the EIP4844( error prefix.
  const std::string got = outcome(result);
  EXPECT_NE(got, "Ok") << c.name;
  EXPECT_NE(got, INVALID_PROOF) << c.name << ": malformed input must be an error, not a verdict";
  EXPECT_EQ(got.rfind("EIP4844(", 0), 0u) << c.name << ": " << got;
}

void expect_verdict(const VectorCase& c, const lumora::LumoraResult<void>& result) {
  // A null expected output means the inputs are malformed. Otherwise an expected true must give
  // Ok, and an expected false the InvalidProof verdict.
  if (c.output.IsNull()) return expect_rejected(c, result);
  EXPECT_EQ(outcome(result), c.output.as<bool>() ? "Ok" : INVALID_PROOF) << c.name;
}

Ran run_compute_kzg_proof(const lumora::DASContext& ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  const Bytes z = bytes_of(c.input["z"]);
  // Wrong-length inputs cannot be wrapped in fixed-size refs, so the case counts as rejected by
  // size and the library is never called.
  if (blob.size() != BYTES_PER_BLOB || z.size() != 32) return Ran::RejectedBySize;
  const auto result = ctx.compute_kzg_proof(blob_ref(blob), bytes32(z));
  // A null expectation requires an input error. Otherwise the result must succeed and match the
  // vector byte for byte, and any error is a failure.
  if (c.output.IsNull()) {
    expect_rejected(c, result);
  } else if (result) {
    // Output 0 is the proof and output 1 is y.
    const auto& [proof, y] = *result;
    EXPECT_EQ(Bytes(proof.begin(), proof.end()), bytes_of(c.output[0])) << c.name;
    EXPECT_EQ(Bytes(y.begin(), y.end()), bytes_of(c.output[1])) << c.name;
  } else {
    ADD_FAILURE() << c.name << ": " << outcome(result);
  }
  // Called tells the runner that the library handled this case.
  return Ran::Called;
}

Ran run_compute_blob_kzg_proof(const lumora::DASContext& ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  const Bytes commitment = bytes_of(c.input["commitment"]);
  if (blob.size() != BYTES_PER_BLOB || commitment.size() != 48) return Ran::RejectedBySize;
  const auto result = ctx.compute_blob_kzg_proof(blob_ref(blob), bytes48(commitment));
  if (c.output.IsNull()) {
    expect_rejected(c, result);
  } else if (result) {
    EXPECT_EQ(Bytes(result->begin(), result->end()), bytes_of(c.output)) << c.name;
  } else {
    ADD_FAILURE() << c.name << ": " << outcome(result);
  }
  return Ran::Called;
}

Ran run_verify_kzg_proof(const lumora::DASContext& ctx, const VectorCase& c) {
  const Bytes commitment = bytes_of(c.input["commitment"]);
  const Bytes z = bytes_of(c.input["z"]);
  const Bytes y = bytes_of(c.input["y"]);
  const Bytes proof = bytes_of(c.input["proof"]);
  // Commitments and proofs are 48-byte compressed G1 points; z and y are 32-byte scalars.
  if (commitment.size() != 48 || z.size() != 32 || y.size() != 32 || proof.size() != 48) {
    return Ran::RejectedBySize;
  }
  expect_verdict(c,
                 ctx.verify_kzg_proof(bytes48(commitment), bytes32(z), bytes32(y), bytes48(proof)));
  return Ran::Called;
}

Ran run_verify_blob_kzg_proof(const lumora::DASContext& ctx, const VectorCase& c) {
  const Bytes blob = bytes_of(c.input["blob"]);
  const Bytes commitment = bytes_of(c.input["commitment"]);
  const Bytes proof = bytes_of(c.input["proof"]);
  if (blob.size() != BYTES_PER_BLOB || commitment.size() != 48 || proof.size() != 48) {
    return Ran::RejectedBySize;
  }
  expect_verdict(c, ctx.verify_blob_kzg_proof(blob_ref(blob), bytes48(commitment), bytes48(proof)));
  return Ran::Called;
}

Ran run_verify_blob_kzg_proof_batch(const lumora::DASContext& ctx, const VectorCase& c) {
  const std::vector<Bytes> blobs = bytes_list_of(c.input["blobs"]);
  const std::vector<Bytes> commitments = bytes_list_of(c.input["commitments"]);
  const std::vector<Bytes> proofs = bytes_list_of(c.input["proofs"]);
  // A single wrong-sized element in any list turns the whole case into RejectedBySize.
  if (!all_sized(blobs, BYTES_PER_BLOB) || !all_sized(commitments, 48) || !all_sized(proofs, 48)) {
    return Ran::RejectedBySize;
  }
  expect_verdict(
      c, ctx.verify_blob_kzg_proof_batch(fixed_views<BYTES_PER_BLOB>(blobs),
                                         fixed_views<48>(commitments), fixed_views<48>(proofs)));
  return Ran::Called;
}

using Suite = lumora_testing::Suite<const lumora::DASContext&>;

// blob_to_kzg_commitment belongs to the cell operations' runner.
const Suite SUITES[] = {
    {"compute_kzg_proof", run_compute_kzg_proof},
    {"compute_blob_kzg_proof", run_compute_blob_kzg_proof},
    {"verify_kzg_proof", run_verify_kzg_proof},
    {"verify_blob_kzg_proof", run_verify_blob_kzg_proof},
    {"verify_blob_kzg_proof_batch", run_verify_blob_kzg_proof_batch},
};

class Conformance4844 : public testing::TestWithParam<Suite> {};

TEST_P(Conformance4844, EveryCase) {
  LUMORA_REQUIRE_VECTORS();
  lumora_testing::run_suite(GetParam(), eip4844_testing::context());
}

// The suite name becomes the parameter suffix, e.g.
// Suites/Conformance4844.EveryCase/verify_kzg_proof.
INSTANTIATE_TEST_SUITE_P(Suites, Conformance4844, testing::ValuesIn(SUITES),
                         [](const testing::TestParamInfo<Suite>& suite) {
                           return std::string(suite.param.name);
                         });

}  // namespace
