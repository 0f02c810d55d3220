// The two builds of blst behind the blst_* functions: the load-time choice,
// and the guarantee that both copies compute the same bytes.

#include "cryptography/bls12_381/blst_dispatch.h"

#include <blst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// Read independently of the library's probe.
bool processor_has_adx_bmi2_ssse3() {
#if defined(__x86_64__) && defined(__GNUC__)
  // Reads CPUID directly. Leaf 1 ECX bit 9 is SSSE3; leaf 7 subleaf 0 EBX bit 8 is BMI2 and bit 19
  // is ADX. A leaf the processor lacks makes the answer false.
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid_count(1, 0, &a, &b, &c, &d)) return false;
  const bool ssse3 = c & (1u << 9);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && (b & (1u << 8)) && (b & (1u << 19));
#else
  return false;
#endif
}

template <class T>
void append(Bytes& out, const T& value) {
  // Appends the object's in-memory bytes, so outputs are compared representation for
  // representation.
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

Bytes hex(const std::string& text) {
  Bytes out;
  // Reads two hex digits at a time; a trailing odd digit is ignored.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

blst_fr random_fr(std::mt19937_64& rng) {
  uint8_t be[32];
  // Each byte keeps the low 8 bits of one generator draw.
  for (auto& byte : be) byte = static_cast<uint8_t>(rng());
  blst_scalar s;
  blst_scalar_from_bendian(&s, be);
  blst_fr x;
  blst_fr_from_scalar(&x, &s);  // reduces mod r
  return x;
}

blst_scalar to_scalar(const blst_fr& x) {
  blst_scalar s;
  blst_scalar_from_fr(&s, &x);
  return s;
}

blst_p1 g1_mul(const blst_p1& p, const blst_fr& k) {
  const blst_scalar s = to_scalar(k);
  blst_p1 out;
  // The scalar is read over 255 bits, enough for any canonical value below r.
  blst_p1_mult(&out, &p, s.b, 255);
  return out;
}

blst_p2 g2_mul(const blst_p2& p, const blst_fr& k) {
  const blst_scalar s = to_scalar(k);
  blst_p2 out;
  blst_p2_mult(&out, &p, s.b, 255);
  return out;
}

// Both points go to affine form before the Miller loop and final exponentiation.
blst_fp12 pairing(const blst_p1& p, const blst_p2& q) {
  blst_p1_affine pa;
  blst_p2_affine qa;
  blst_p1_to_affine(&pa, &p);
  blst_p2_to_affine(&qa, &q);
  blst_fp12 loop, out;
  blst_miller_loop(&loop, &qa, &pa);
  blst_final_exp(&out, &loop);
  return out;
}

// Several hundred points and scalars for the multi-scalar multiplication.
struct MsmInput {
  std::vector<blst_p1_affine> points;
  std::vector<blst_scalar> scalars;
  std::vector<blst_fr> frs;
};

MsmInput msm_input(size_t n) {
  // A fixed seed gives both blst copies identical inputs.
  std::mt19937_64 rng(4);
  std::vector<blst_p1> jacobian(n);
  MsmInput in;
  for (size_t i = 0; i < n; i++) {
    jacobian[i] = g1_mul(*blst_p1_generator(), random_fr(rng));
    in.frs.push_back(random_fr(rng));
    in.scalars.push_back(to_scalar(in.frs.back()));
  }
  in.points.resize(n);
  // With a null second entry, blst reads all n points contiguously from the first pointer.
  const blst_p1* list[2] = {jacobian.data(), nullptr};
  // All points are converted to affine form in one batch call.
  blst_p1s_to_affine(in.points.data(), list, n);
  return in;
}

blst_p1 pippenger(const MsmInput& in) {
  // blst reports the scratch size in bytes; it is stored as limb_t words.
  std::vector<limb_t> scratch(blst_p1s_mult_pippenger_scratch_sizeof(in.points.size()) /
                              sizeof(limb_t));
  const blst_p1_affine* points[2] = {in.points.data(), nullptr};
  // The scalars lie back to back in in.scalars and are read from the first one's bytes.
  const byte* scalars[2] = {in.scalars[0].b, nullptr};
  blst_p1 out;
  blst_p1s_mult_pippenger(&out, points, in.points.size(), scalars, 255, scratch.data());
  return out;
}

// Each operation renders everything it computed as bytes, so that two runs
// can be compared whole.
Bytes fr_arithmetic() {
  std::mt19937_64 rng(1);
  Bytes out;
  blst_fr acc = random_fr(rng);
  // acc carries over between rounds, so any difference between copies spreads into every later
  // round's bytes.
  for (int i = 0; i < 64; i++) {
    const blst_fr x = random_fr(rng);
    blst_fr_mul(&acc, &acc, &x);
    blst_fr_sqr(&acc, &acc);
    blst_fr_add(&acc, &acc, &x);
    blst_fr inv, eucl;
    blst_fr_inverse(&inv, &acc);
    // Both inverse routines are run and recorded, so each has its output compared across the two
    // copies.
    blst_fr_eucl_inverse(&eucl, &x);
    uint64_t limbs[4];
    blst_uint64_from_fr(limbs, &inv);
    append(out, acc);
    append(out, inv);
    append(out, eucl);
    append(out, limbs);
  }
  return out;
}

Bytes p1_mult_and_compress() {
  std::mt19937_64 rng(2);
  Bytes out;
  blst_p1 p = *blst_p1_generator();
  // Each round multiplies the previous point, then records the compressed encoding, the decode
  // status, the decoded point and the subgroup check.
  for (int i = 0; i < 16; i++) {
    p = g1_mul(p, random_fr(rng));
    byte compressed[48];
    blst_p1_compress(compressed, &p);
    blst_p1_affine back;
    append(out, compressed);
    append(out, blst_p1_uncompress(&back, compressed));
    append(out, back);
    append(out, blst_p1_affine_in_g1(&back));
  }
  byte off_curve[48] = {0x80};
  off_curve[47] = 1;  // x = 1: 1 + 4 is not a square in Fp
  blst_p1_affine ignored;
  // The error code for a point off the curve is recorded too, so the rejection paths are compared
  // as well.
  append(out, blst_p1_uncompress(&ignored, off_curve));
  return out;
}

Bytes p2_mult_and_compress() {
  std::mt19937_64 rng(3);
  Bytes out;
  blst_p2 q = *blst_p2_generator();
  for (int i = 0; i < 4; i++) {
    q = g2_mul(q, random_fr(rng));
    byte compressed[96];
    blst_p2_compress(compressed, &q);
    blst_p2_affine back;
    append(out, compressed);
    append(out, blst_p2_uncompress(&back, compressed));
    append(out, back);
  }
  return out;
}

Bytes msm() {
  // The 300-point sum is compressed to 48 bytes before comparison.
  const blst_p1 sum = pippenger(msm_input(300));
  Bytes out(48);
  blst_p1_compress(out.data(), &sum);
  return out;
}

Bytes pairings() {
  std::mt19937_64 rng(5);
  Bytes out;
  const blst_p1 p = g1_mul(*blst_p1_generator(), random_fr(rng));
  const blst_p2 q = g2_mul(*blst_p2_generator(), random_fr(rng));
  // The pairing is computed twice: directly, then from precomputed G2 lines. Both results are
  // appended.
  append(out, pairing(p, q));

  blst_p1_affine pa;
  blst_p2_affine qa;
  blst_p1_to_affine(&pa, &p);
  blst_p2_to_affine(&qa, &q);
  std::vector<blst_fp6> lines(68);
  blst_precompute_lines(lines.data(), &qa);
  blst_fp12 loop, result;
  blst_miller_loop_lines(&loop, lines.data(), &pa);
  blst_final_exp(&result, &loop);
  append(out, result);
  return out;
}

struct Operation {
  const char* name;
  Bytes (*run)();
};

// Each operation is run once per copy and its byte outputs are compared.
const Operation OPERATIONS[] = {
    {"fr mul, sqr, add, inverse", fr_arithmetic},
    {"p1 mult, compress, uncompress", p1_mult_and_compress},
    {"p2 mult, compress, uncompress", p2_mult_and_compress},
    {"p1 Pippenger over 300 points", msm},
    {"Miller loop and final exponentiation", pairings},
};

// Calls made by load-time code that runs before the library's probe must
// work, on the portable copy. Priority 101 runs ahead of every constructor
// without a priority, the probe among them.
#if defined(__ELF__) && defined(__GNUC__)
#define LUMORA_EARLY_CALL_TESTED 1
// The defaults fail the test if the constructor never ran: using_adx starts true and product_ok
// starts false.
struct EarlyCall {
  bool ran = false;
  bool using_adx = true;
  bool product_ok = false;
};
EarlyCall early_call;

__attribute__((constructor(101))) void call_blst_before_probe() {
  early_call.ran = true;
  // Records which copy was active before the library's probe had run.
  early_call.using_adx = lumora_blst_using_adx();
  const uint64_t six[4] = {6, 0, 0, 0}, two[4] = {2, 0, 0, 0}, three[4] = {3, 0, 0, 0};
  blst_fr a, b, want, got;
  blst_fr_from_uint64(&a, two);
  blst_fr_from_uint64(&b, three);
  blst_fr_from_uint64(&want, six);
  blst_fr_mul(&got, &a, &b);
  // 2 × 3 must equal 6 when computed through the copy selected that early.
  early_call.product_ok = std::memcmp(&got, &want, sizeof got) == 0;
}
#endif

class BlstDispatch : public ::testing::Test {
 protected:
  // Restores the load-time choice, so a test that forces the portable copy cannot leak into later
  // tests.
  void TearDown() override { lumora_blst_select_portable(false); }
};

TEST_F(BlstDispatch, LoadTimeChoiceFollowsCpuid) {
  // When dispatch is built out, the expected answer is false whatever the processor.
  const bool expected = LUMORA_BLST_DISPATCH && processor_has_adx_bmi2_ssse3();
  EXPECT_EQ(lumora_blst_adx_supported(), expected);

  lumora_blst_select_portable(true);
  EXPECT_FALSE(lumora_blst_using_adx());
  // Passing false returns to the detected choice rather than forcing ADX.
  lumora_blst_select_portable(false);
  EXPECT_EQ(lumora_blst_using_adx(), expected);
}

TEST_F(BlstDispatch, CallsBeforeTheProbeUseThePortableCopy) {
#ifdef LUMORA_EARLY_CALL_TESTED
  ASSERT_TRUE(early_call.ran);
  EXPECT_FALSE(early_call.using_adx);
  EXPECT_TRUE(early_call.product_ok);
#else
  GTEST_SKIP() << "constructor priorities need an ELF target";
#endif
}

TEST_F(BlstDispatch, AdxAndPortableCopiesAgree) {
  if (!lumora_blst_adx_supported()) {
    GTEST_SKIP() << "this processor cannot run the ADX copy of blst; only the portable one is used";
  }
  for (const Operation& op : OPERATIONS) {
    SCOPED_TRACE(op.name);
    lumora_blst_select_portable(true);
    ASSERT_FALSE(lumora_blst_using_adx());
    const Bytes portable = op.run();
    lumora_blst_select_portable(false);
    ASSERT_TRUE(lumora_blst_using_adx());
    const Bytes adx = op.run();
    // The non-empty check stops two empty outputs from passing as equal.
    EXPECT_FALSE(portable.empty());
    EXPECT_EQ(portable, adx);
  }
}

// The forwarding layer passes arguments and results through unchanged: known
// answers and algebraic identities hold on each copy.
class BlstCopy : public ::testing::TestWithParam<bool> {
 protected:
  // Each parameter selects one copy. The ADX case is skipped where the processor cannot run it.
  void SetUp() override {
    const bool adx = GetParam();
    if (adx && !lumora_blst_adx_supported()) {
      GTEST_SKIP() << "this processor cannot run the ADX copy of blst";
    }
    lumora_blst_select_portable(!adx);
    ASSERT_EQ(lumora_blst_using_adx(), adx);
  }
  void TearDown() override { lumora_blst_select_portable(false); }
};

TEST_P(BlstCopy, GeneratorsCompressToTheirStandardEncodings) {
  Bytes g1(48), g2(96);
  blst_p1_compress(g1.data(), blst_p1_generator());
  blst_p2_compress(g2.data(), blst_p2_generator());
  EXPECT_EQ(g1,
            hex("97f1d3a73197d7942695638c4fa9ac0fc3688c4f9774b905a14e3a3f171bac586c55e83ff97a1ae"
                "ffb3af00adb22c6bb"));
  EXPECT_EQ(g2,
            hex("93e02b6052719f607dacd3a088274f65596bd0d09920b61ab5da61bbdc7f5049334cf11213945d5"
                "7e5ac7d055d042b7e024aa2b2f08f0a91260805272dc51051c6e47ad4fa403b02b4510b647ae3d1"
                "770bac0326a805bbefd48056c8c121bdb8"));
  // blst's exported G1 constant must match the generator that its accessor returns.
  EXPECT_TRUE(blst_p1_affine_is_equal(&BLS12_381_G1, blst_p1_affine_generator()));
}

TEST_P(BlstCopy, FieldInverseUndoesMultiplication) {
  std::mt19937_64 rng(6);
  const uint64_t one_limbs[4] = {1, 0, 0, 0};
  blst_fr one;
  blst_fr_from_uint64(&one, one_limbs);
  for (int i = 0; i < 16; i++) {
    const blst_fr x = random_fr(rng);
    blst_fr inv, eucl, product;
    blst_fr_inverse(&inv, &x);
    blst_fr_eucl_inverse(&eucl, &x);
    blst_fr_mul(&product, &x, &inv);
    EXPECT_EQ(std::memcmp(&product, &one, sizeof one), 0);
    // Both inverse routines must give the same bytes for the same input.
    EXPECT_EQ(std::memcmp(&inv, &eucl, sizeof inv), 0);
  }
}

TEST_P(BlstCopy, PippengerEqualsTheSumOfSingleMultiplications) {
  const MsmInput in = msm_input(300);
  blst_p1 want = {};
  // The reference is the plain sum of one multiplication per pair.
  for (size_t i = 0; i < in.points.size(); i++) {
    blst_p1 p;
    blst_p1_from_affine(&p, &in.points[i]);
    const blst_p1 term = g1_mul(p, in.frs[i]);
    blst_p1_add_or_double(&want, &want, &term);
  }
  const blst_p1 got = pippenger(in);
  EXPECT_TRUE(blst_p1_is_equal(&got, &want));
}

TEST_P(BlstCopy, PairingIsBilinear) {
  std::mt19937_64 rng(7);
  const blst_fr a = random_fr(rng), b = random_fr(rng);
  blst_fr ab;
  blst_fr_mul(&ab, &a, &b);
  const blst_p1& g1 = *blst_p1_generator();
  const blst_p2& g2 = *blst_p2_generator();
  const blst_fp12 left = pairing(g1_mul(g1, a), g2_mul(g2, b));
  const blst_fp12 right = pairing(g1_mul(g1, ab), g2);
  EXPECT_TRUE(blst_fp12_is_equal(&left, &right));
  // A result of one would make the equality hold trivially, so it is ruled out.
  EXPECT_FALSE(blst_fp12_is_one(&left));
  EXPECT_TRUE(blst_fp12_in_group(&left));
}

TEST_P(BlstCopy, UncompressRejectsMalformedPoints) {
  struct Case {
    const char* name;
    Bytes input;
    BLST_ERROR want;
  };
  // The first byte carries the encoding flags: the top bit is compression, the next is infinity,
  // the third is sign.
  Bytes infinity(48), no_flag(48), off_curve(48), too_large(48, 0xff);
  // 0xc0 sets the compression and infinity flags with all other bytes zero, which is the valid
  // encoding of infinity.
  infinity[0] = 0xc0;
  off_curve[0] = 0x80;
  off_curve[47] = 1;  // x = 1: 1 + 4 is not a square in Fp
  blst_p1_compress(no_flag.data(), blst_p1_generator());
  // Clearing the top bit of the generator's encoding leaves a compressed point without its
  // compression flag.
  no_flag[0] &= 0x7f;
  // 0x9f keeps only the compression flag among the top three bits and sets the rest. Followed by
  // 0xff bytes, this gives the x value 2^381 − 1.
  too_large[0] = 0x9f;
  const Case cases[] = {
      {"infinity", infinity, BLST_SUCCESS},
      {"compression flag clear", no_flag, BLST_BAD_ENCODING},
      {"x = 1 is not on the curve", off_curve, BLST_POINT_NOT_ON_CURVE},
      {"x above the modulus", too_large, BLST_BAD_ENCODING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    blst_p1_affine out;
    EXPECT_EQ(blst_p1_uncompress(&out, c.input.data()), c.want);
  }
}

// Names the instances Portable and Adx in place of the parameter values false and true.
INSTANTIATE_TEST_SUITE_P(BothCopies, BlstCopy, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& copy) {
                           return std::string(copy.param ? "Adx" : "Portable");
                         });

}  // namespace
