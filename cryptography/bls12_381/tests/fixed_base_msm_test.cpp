/*
 * Checks fixed-base multi-scalar multiplication over BLS12-381 G1 in three layers: the signed
 * window recoding of a scalar, the per-generator tables of a window-mode precomputation, and the
 * full sum compared against lincomb::g1_lincomb and a one-by-one reference. Each FixedBaseMSM is
 * built once from its generators and a PrecomputeMode, either no precomputation or windows of a
 * given bit width, and msm then takes only the scalars. Random points and scalars come from fixed
 * seeds, so any failure repeats. A death test pins the exact stop texts for mismatched lengths.
 */
#include "cryptography/bls12_381/fixed_base_msm.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/fixed_base_msm_window.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/bls12_381/tests/test_support.hpp"

namespace lumora_bls12_381 {
namespace {

using testing::random_points;
using testing::random_scalars;
using testing::same_point;

using Limbs = std::array<uint64_t, 4>;

// Each case lists every window's digit; a window whose value reaches 2^(w-1) turns negative and
// carries one upward, e.g. 128 at w 8 gives -128 + 1*2^8 = 128, while 127 stays 127.
TEST(SignedWindowDigit, KnownRecodings) {
  struct Case {
    const char* name;
    Limbs k;
    size_t wbits;
    std::vector<int64_t> digits;  // windows 0 .. 255 / wbits
  };
  // Every middle window holds 255 plus a carry, which wraps to 0 and carries again, so only the
  // ends are nonzero: -1 + 64*2^248 = 2^254 - 1.
  std::vector<int64_t> top(32, 0);  // 2^254 - 1 at width 8
  top[0] = -1;
  top[31] = 64;
  // Builds a zeroed digit list of the given window count with only the listed windows set.
  auto with = [](size_t windows, std::initializer_list<std::pair<size_t, int64_t>> set) {
    std::vector<int64_t> d(windows, 0);
    for (auto [i, v] : set) d[i] = v;
    return d;
  };
  // Window counts are 255 / w + 1: 32 at w 8, 52 at w 5, 22 at w 12, 256 at w 1. In the straddling
  // case bits 56..63 hold 128, recoded as -128, and window 8 gets 1 + carry = 2: -2^63 + 2^65 =
  // 2^63 + 2^64.
  const Case cases[] = {
      {"2^254 - 1, w 8", {~0ull, ~0ull, ~0ull, (1ull << 62) - 1}, 8, top},
      {"2^8 - 1", {255, 0, 0, 0}, 8, with(32, {{0, -1}, {1, 1}})},
      {"2^7", {128, 0, 0, 0}, 8, with(32, {{0, -128}, {1, 1}})},
      {"2^7 - 1", {127, 0, 0, 0}, 8, with(32, {{0, 127}})},
      {"2^5 - 1, w 5", {31, 0, 0, 0}, 5, with(52, {{0, -1}, {1, 1}})},
      {"2^4, w 5", {16, 0, 0, 0}, 5, with(52, {{0, -16}, {1, 1}})},
      {"2^12 - 1, w 12", {4095, 0, 0, 0}, 12, with(22, {{0, -1}, {1, 1}})},
      {"2^11, w 12", {2048, 0, 0, 0}, 12, with(22, {{0, -2048}, {1, 1}})},
      {"3, w 1", {3, 0, 0, 0}, 1, with(256, {{0, -1}, {2, 1}})},
      // Windows straddling a limb boundary: bits 63 and 64 set.
      {"2^63 + 2^64, w 8", {1ull << 63, 1, 0, 0}, 8, with(32, {{7, -128}, {8, 2}})},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.digits.size(); ++i) {
      EXPECT_EQ(signed_window_digit(c.k, i, c.wbits), c.digits[i]) << c.name << " window " << i;
    }
  }
}

TEST(SignedWindowDigit, DigitsRecomposeTheScalar) {
  const auto scalars = random_scalars(50, 3);
  for (size_t wbits : {1, 2, 5, 8, 12, 13, 24}) {
    for (const blst_fr& s : scalars) {
      Limbs k;
      blst_uint64_from_fr(k.data(), &s);
      // sum of d_i 2^(i w), evaluated in the field from the top window down
      const blst_fr radix = fr_pow(fr_from_u64(2), wbits);
      blst_fr acc = fr_zero();
      // Digits must lie in [-2^(w-1), 2^(w-1)]; at w 1 that is [-1, 1].
      const int64_t bound = int64_t{1} << (wbits - 1);
      // Horner's rule from the top window, acc = acc * 2^w + d, over 255 / w + 1 windows, so w 24
      // reads 11 windows.
      for (size_t i = 255 / wbits + 1; i-- > 0;) {
        const int64_t d = signed_window_digit(k, i, wbits);
        ASSERT_LE(d, bound);
        ASSERT_GE(d, -bound);
        // fr_from_u64 takes an unsigned value, so a negative digit is applied by subtracting its
        // magnitude.
        const blst_fr magnitude = fr_from_u64(static_cast<uint64_t>(d < 0 ? -d : d));
        acc = fr_mul(acc, radix);
        acc = d < 0 ? fr_sub(acc, magnitude) : fr_add(acc, magnitude);
      }
      EXPECT_TRUE(fr_eq(acc, s)) << "w=" << wbits;
    }
  }
}

TEST(FixedBaseMSMWindow, TablesHoldConsecutiveMultiples) {
  const auto generators = random_points(3, 4);
  const FixedBaseMSMWindow window(generators, 5);
  ASSERT_EQ(window.num_generators(), 3u);
  for (size_t g = 0; g < 3; ++g) {
    blst_p1 expected = p1_from_affine(generators[g]);
    // A width-5 window keeps 16 = 2^4 entries per generator, entry j holding (j + 1) times that
    // generator, rebuilt here by repeated addition.
    for (size_t j = 0; j < 16; ++j) {
      const blst_p1_affine want = p1_to_affine(expected);
      // Compared byte for byte, so the table must hold exactly the affine encoding that
      // p1_to_affine yields.
      EXPECT_EQ(std::memcmp(&window.table_entry(g, j), &want, sizeof(want)), 0) << g << " " << j;
      blst_p1_add_or_double_affine(&expected, &expected, &generators[g]);
    }
  }
}

TEST(FixedBaseMSM, BothFormsAgreeWithLincomb) {
  const blst_fr r_minus_one = testing::fr_from_limbs(testing::R_MINUS_ONE);
  const auto random_gens = random_points(64, 5);
  const auto two_gens = random_points(2, 6);
  auto with_identity = random_points(8, 7);
  // The all-zero affine record is used as the identity generator in slot 3.
  with_identity[3] = blst_p1_affine{};
  // Opposite generators under equal scalars meet as opposite points in
  // every window list.
  auto opposite = random_points(20, 8);
  opposite[1] = testing::p1_affine_neg(opposite[0]);
  auto opposite_scalars = random_scalars(20, 9);
  opposite_scalars[1] = opposite_scalars[0];

  struct Case {
    const char* name;
    std::vector<blst_p1_affine> generators;
    std::vector<blst_fr> scalars;
  };
  const Case cases[] = {
      {"64 random", random_gens, random_scalars(64, 10)},
      {"(1, 0)", two_gens, {fr_one(), fr_zero()}},
      {"(r - 1, 1)", two_gens, {r_minus_one, fr_one()}},
      {"all zero", random_gens, std::vector<blst_fr>(64, fr_zero())},
      {"all r - 1", random_gens, std::vector<blst_fr>(64, r_minus_one)},
      {"identity generator", with_identity, random_scalars(8, 11)},
      {"opposite generators", opposite, opposite_scalars},
      {"no generators", {}, {}},
  };
  for (const Case& c : cases) {
    // g1_lincomb is the reference; every case, the empty one included, expects it to return a
    // value.
    const std::optional<blst_p1> expected = lincomb::g1_lincomb(c.generators, c.scalars);
    ASSERT_TRUE(expected.has_value()) << c.name;
    const FixedBaseMSM plain(c.generators, PrecomputeMode::no_precompute());
    EXPECT_TRUE(same_point(plain.msm(c.scalars), *expected)) << c.name;
    for (size_t wbits : {1, 5, 8, 12}) {
      if (wbits == 12 && c.generators.size() > 8) continue;  // tables of 2048 points each
      const FixedBaseMSM windowed(c.generators, PrecomputeMode::window(wbits));
      EXPECT_TRUE(same_point(windowed.msm(c.scalars), *expected)) << c.name << " w=" << wbits;
    }
  }
  // Spot values: (1, 0) is P0, (r - 1, 1) is P1 - P0.
  const FixedBaseMSM windowed(two_gens, PrecomputeMode::window(8));
  EXPECT_TRUE(same_point(windowed.msm({fr_one(), fr_zero()}), p1_from_affine(two_gens[0])));
  // r - 1 acts as -1 on the group, so the expected sum is -P0 + P1.
  blst_p1 diff = p1_from_affine(two_gens[0]);
  blst_p1_cneg(&diff, true);
  blst_p1_add_or_double_affine(&diff, &diff, &two_gens[1]);
  EXPECT_TRUE(same_point(windowed.msm({r_minus_one, fr_one()}), diff));
}

// 64 generators against 63 scalars: the plain form sums only the first 63 pairs, matching the
// reference over that prefix.
TEST(FixedBaseMSM, PlainFormTakesTheShorterLength) {
  const auto generators = random_points(64, 12);
  const auto scalars = random_scalars(63, 13);
  const FixedBaseMSM plain(generators, PrecomputeMode::no_precompute());
  EXPECT_TRUE(same_point(plain.msm(scalars),
                         testing::naive_lincomb(std::span(generators).first(63), scalars)));
}

TEST(FixedBaseMSMDeathTest, LengthMismatchStops) {
  // The threadsafe style runs the death statement in a freshly started process, so threads already
  // running here cannot disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto generators = random_points(4, 14);
  const FixedBaseMSM windowed(generators, PrecomputeMode::window(8));
  // The windowed form reports both lengths, scalars on the left, generators on the right.
  EXPECT_DEATH(windowed.msm(random_scalars(3, 15)),
               "assertion `left == right` failed: Number of scalars must match number of "
               "points\n  left: 3\n right: 4");
  const FixedBaseMSM plain(generators, PrecomputeMode::no_precompute());
  // The plain form accepted a shorter scalar list above, yet stops on an empty one, with a
  // different text.
  EXPECT_DEATH(plain.msm({}), "number of generators and scalars should be equal");
}

}  // namespace
}  // namespace lumora_bls12_381
