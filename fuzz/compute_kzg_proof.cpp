// lumora_compute_kzg_proof on any blob and z. The blob is decoded before z;
// a result verifies against the blob's commitment and fails with another y.
// At z = 1 = w^0 and z = -1 = w^2048 the value is stored in the blob (elements
// 0 and 1 of its bit-reversed order); a constant blob opens to its constant
// with the identity as proof.

#include <algorithm>

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

using namespace lumora_fuzz;

namespace {

Bytes fuzz_z(FuzzedDataProvider& data) {
  Bytes z(SCALAR_SIZE, 0);
  switch (data.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      z[SCALAR_SIZE - 1] = 1;
      return z;
    case 1:  // r - 1
      return {0x73, 0xed, 0xa7, 0x53, 0x29, 0x9d, 0x7d, 0x48, 0x33, 0x39, 0xd8,
              0x08, 0x09, 0xa1, 0xd8, 0x05, 0x53, 0xbd, 0xa4, 0x02, 0xff, 0xfe,
              0x5b, 0xfe, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00};
    default:
      return fuzz_scalar(data);
  }
}

// y + 1 mod r.
Bytes plus_one(const Bytes& y) {
  blst_scalar minus_one{};
  blst_scalar one{};
  one.b[0] = 1;
  minus_one = sub_mul(blst_scalar{}, one, one);
  const blst_scalar sum = sub_mul(scalar_from_be(y.data()), minus_one, one);
  Bytes out(SCALAR_SIZE);
  blst_bendian_from_scalar(out.data(), &sum);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const DASContext* ctx = context();
  const Bytes blob = fuzz_blob(data);
  const Bytes z = fuzz_z(data);

  Outputs out;
  const std::string got =
      outcome(lumora_compute_kzg_proof(ctx, blob.data(), z.data(), out.proof.data(), out.y.data()),
              out, false);
  if (const auto bad = first_bad_element(blob)) {
    FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + scalar_error(&blob[*bad]) + "))");
    return 0;
  }
  if (!is_canonical(z.data())) {
    FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + scalar_error(z.data()) + "))");
    return 0;
  }
  FUZZ_EXPECT_EQ(got, "Ok");
  FUZZ_CHECK(is_canonical(out.y.data()), "y");
  FUZZ_CHECK(is_valid_point(out.proof.data()), "proof");
  Bytes one(SCALAR_SIZE, 0);
  one[SCALAR_SIZE - 1] = 1;
  if (z == one) FUZZ_CHECK(std::equal(out.y.begin(), out.y.end(), blob.begin()), "p(1)");
  if (plus_one(z) == Bytes(SCALAR_SIZE, 0)) {  // z = -1
    FUZZ_CHECK(std::equal(out.y.begin(), out.y.end(), blob.begin() + SCALAR_SIZE), "p(-1)");
  }
  if (is_constant(blob)) {
    FUZZ_CHECK(std::equal(out.y.begin(), out.y.end(), blob.begin()), "constant value");
    FUZZ_CHECK(out.proof == infinity(), "constant proof");
  }

  Outputs commitment;
  FUZZ_EXPECT_EQ(
      outcome(lumora_blob_to_kzg_commitment(ctx, blob.data(), commitment.commitment.data()),
              commitment, false),
      "Ok");
  const auto verify = [&](const Bytes& y) {
    Outputs v;
    return verdict_outcome(lumora_verify_kzg_proof(ctx, commitment.commitment.data(), z.data(),
                                                   y.data(), out.proof.data(), v.verdict()),
                           v);
  };
  FUZZ_EXPECT_EQ(verify(out.y), "Ok 1");
  FUZZ_EXPECT_EQ(verify(plus_one(out.y)), "Ok 0");
  return 0;
}
