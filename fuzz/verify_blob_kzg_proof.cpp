// lumora_verify_blob_kzg_proof on genuine, constant-polynomial and changed
// triples. Errors name the first bad part in the order blob, commitment,
// proof; well-formed triples verify exactly when genuine.

#include "blob_triples.hpp"

using namespace lumora_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const BlobTriple t = fuzz_blob_triple(data);

  Outputs out;
  const std::string got =
      verdict_outcome(lumora_verify_blob_kzg_proof(context(), t.blob.data(), t.commitment.data(),
                                                   t.proof.data(), out.verdict()),
                      out);
  if (const auto bad = first_bad_element(t.blob)) {
    FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + scalar_error(&t.blob[*bad]) + "))");
  } else if (!is_valid_point(t.commitment.data())) {
    FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + point_error(t.commitment.data()) + "))");
  } else if (!is_valid_point(t.proof.data())) {
    FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + point_error(t.proof.data()) + "))");
  } else {
    FUZZ_EXPECT_EQ(got, genuine_blob_proof(t.blob, t.commitment, t.proof) ? "Ok 1" : "Ok 0");
  }
  return 0;
}
