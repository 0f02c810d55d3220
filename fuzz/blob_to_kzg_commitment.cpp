// lumora_blob_to_kzg_commitment on any blob. A canonical blob commits to a
// point whose blob proof verifies; a constant blob c commits to c*G; any
// other blob is refused with its first non-canonical element.

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

using namespace lumora_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const DASContext* ctx = context();
  const Bytes blob = fuzz_blob(data);

  Outputs out;
  const std::string got =
      outcome(lumora_blob_to_kzg_commitment(ctx, blob.data(), out.commitment.data()), out, false);
  if (const auto bad = first_bad_element(blob)) {
    FUZZ_EXPECT_EQ(got, "Serialization(" + scalar_error(&blob[*bad]) + ")");
    return 0;
  }
  FUZZ_EXPECT_EQ(got, "Ok");
  FUZZ_CHECK(is_valid_point(out.commitment.data()), "commitment is not a point of G1");
  if (is_constant(blob)) {
    FUZZ_CHECK(out.commitment == compress(generator_times(scalar_from_be(blob.data()))),
               "constant blob");
  }

  Outputs proof;
  FUZZ_EXPECT_EQ(outcome(lumora_compute_blob_kzg_proof(ctx, blob.data(), out.commitment.data(),
                                                       proof.proof.data()),
                         proof, false),
                 "Ok");
  Outputs verdict;
  FUZZ_EXPECT_EQ(
      verdict_outcome(lumora_verify_blob_kzg_proof(ctx, blob.data(), out.commitment.data(),
                                                   proof.proof.data(), verdict.verdict()),
                      verdict),
      "Ok 1");
  return 0;
}
