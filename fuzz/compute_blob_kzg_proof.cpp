// lumora_compute_blob_kzg_proof on any blob and commitment. The blob is
// decoded before the commitment; the proof is made at the challenge of the
// bytes given, so it verifies (alone and as a batch of one) exactly when the
// commitment is the blob's own.

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

using namespace lumora_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const DASContext* ctx = context();
  const Bytes blob = fuzz_blob(data);
  const bool canonical = !first_bad_element(blob);

  Outputs own;
  if (canonical) {
    FUZZ_EXPECT_EQ(
        outcome(lumora_blob_to_kzg_commitment(ctx, blob.data(), own.commitment.data()), own, false),
        "Ok");
  }
  const Bytes commitment =
      canonical && data.ConsumeBool() ? own.commitment : fuzz_point(data).bytes;

  Outputs out;
  const std::string got =
      outcome(lumora_compute_blob_kzg_proof(ctx, blob.data(), commitment.data(), out.proof.data()),
              out, false);
  if (!canonical) {
    FUZZ_EXPECT_EQ(got,
                   "EIP4844(Serialization(" + scalar_error(&blob[*first_bad_element(blob)]) + "))");
    return 0;
  }
  if (!is_valid_point(commitment.data())) {
    FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + point_error(commitment.data()) + "))");
    return 0;
  }
  FUZZ_EXPECT_EQ(got, "Ok");
  FUZZ_CHECK(is_valid_point(out.proof.data()), "proof");

  const std::string expected = commitment == own.commitment ? "Ok 1" : "Ok 0";
  Outputs single;
  FUZZ_EXPECT_EQ(verdict_outcome(lumora_verify_blob_kzg_proof(ctx, blob.data(), commitment.data(),
                                                              out.proof.data(), single.verdict()),
                                 single),
                 expected);
  const std::vector<Bytes> blobs = {blob}, commitments = {commitment}, proofs = {out.proof};
  const PointerList b(blobs), c(commitments), p(proofs);
  Outputs batch;
  FUZZ_EXPECT_EQ(verdict_outcome(lumora_verify_blob_kzg_proof_batch(ctx, b.count(), b.data(),
                                                                    c.count(), c.data(), p.count(),
                                                                    p.data(), batch.verdict()),
                                 batch),
                 expected);
  return 0;
}
