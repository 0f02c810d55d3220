// lumora_verify_kzg_proof on any commitment, z, y and proof. Inputs are
// decoded in the order commitment, proof, z, y. When the proof is k*G with k
// known, the verdict is decided here without the library: the proof is valid
// exactly when C = (y - k z) G + k [tau]G, with [tau]G from the trusted setup.
// Half of the inputs start from such a valid opening and change one part.

#include "fuzz_support.hpp"

using namespace lumora_fuzz;

namespace {

Bytes canonical_scalar_bytes(FuzzedDataProvider& data) {
  Bytes s = fuzz_scalar(data);
  make_canonical(s);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  Bytes z, y;
  Point commitment, proof;
  if (!data.ConsumeBool()) {
    z = canonical_scalar_bytes(data);
    y = canonical_scalar_bytes(data);
    const Bytes k_bytes = canonical_scalar_bytes(data);
    const blst_scalar k = scalar_from_be(k_bytes.data());
    blst_p1 c = generator_times(sub_mul(scalar_from_be(y.data()), k, scalar_from_be(z.data())));
    const blst_p1 k_tau = tau_g1_times(k);
    blst_p1_add_or_double(&c, &c, &k_tau);
    commitment = {compress(c), std::nullopt};
    proof = {compress(generator_times(k)), k};
    switch (data.ConsumeIntegralInRange<int>(0, 5)) {  // 0: the valid opening
      case 1:
        commitment = fuzz_point(data);
        break;
      case 2:
        proof = fuzz_point(data);
        break;
      case 3:
        z = fuzz_scalar(data);
        break;
      case 4:
        y = fuzz_scalar(data);
        break;
      default:
        break;
    }
  } else {
    commitment = fuzz_point(data);
    z = fuzz_scalar(data);
    y = fuzz_scalar(data);
    proof = fuzz_point(data);
  }

  Outputs out;
  const std::string got =
      verdict_outcome(lumora_verify_kzg_proof(context(), commitment.bytes.data(), z.data(),
                                              y.data(), proof.bytes.data(), out.verdict()),
                      out);
  for (const Bytes* point : {&commitment.bytes, &proof.bytes}) {
    if (!is_valid_point(point->data())) {
      FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + point_error(point->data()) + "))");
      return 0;
    }
  }
  for (const Bytes* scalar : {&z, &y}) {
    if (!is_canonical(scalar->data())) {
      FUZZ_EXPECT_EQ(got, "EIP4844(Serialization(" + scalar_error(scalar->data()) + "))");
      return 0;
    }
  }
  FUZZ_CHECK(got == "Ok 0" || got == "Ok 1", got);
  if (!proof.dlog) return 0;  // a valid point of unknown discrete log: no oracle
  const blst_scalar& k = *proof.dlog;
  blst_p1 expected =
      generator_times(sub_mul(scalar_from_be(y.data()), k, scalar_from_be(z.data())));
  const blst_p1 k_tau = tau_g1_times(k);
  blst_p1_add_or_double(&expected, &expected, &k_tau);
  FUZZ_EXPECT_EQ(got, compress(expected) == commitment.bytes ? "Ok 1" : "Ok 0");
  return 0;
}
