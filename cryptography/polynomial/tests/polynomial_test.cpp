/*
 * Checks the evaluation domain, the field and G1 transforms, coefficient scaling, twiddle tables
 * and bit reversal against their direct definitions. Inputs come from a seeded generator, so every
 * run sees the same values. Horner evaluation serves as the reference for the transforms, and
 * times_generator lifts field results into G1 so that point transforms can be compared with scalar
 * ones. Death tests pin the exact stop messages for unsupported sizes. The last test runs
 * transforms in parallel over one shared Domain and compares them with sequential results.
 */
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/polynomial/bit_reverse.hpp"
#include "cryptography/polynomial/domain.hpp"
#include "cryptography/polynomial/fft.hpp"
#include "cryptography/polynomial/poly_coeff.hpp"

namespace {

using lumora_bls12_381::fr_add;
using lumora_bls12_381::fr_eq;
using lumora_bls12_381::fr_from_u64;
using lumora_bls12_381::fr_mul;
using lumora_bls12_381::fr_neg;
using lumora_bls12_381::fr_one;
using lumora_bls12_381::fr_pow;
using lumora_bls12_381::fr_sub;
using lumora_bls12_381::fr_zero;
using lumora_polynomial::Domain;

// Field element from a big-endian hex constant.
blst_fr fr_from_hex(const char* hex) {
  // Expects exactly 64 lowercase hex digits, two per byte, most significant byte first.
  std::array<uint8_t, 32> be{};
  for (size_t i = 0; i < 32; ++i) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    be[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  }
  blst_scalar s;
  // The bytes are read big-endian into a scalar, and only then converted to the field element.
  blst_scalar_from_bendian(&s, be.data());
  blst_fr out;
  blst_fr_from_scalar(&out, &s);
  return out;
}

// Deterministic full-width field elements.
std::vector<blst_fr> random_scalars(size_t count, uint64_t seed) {
  std::vector<blst_fr> out(count);
  uint64_t state = seed;
  for (auto& x : out) {
    uint8_t bytes[32];
    for (auto& b : bytes) {
      // A 64-bit linear congruential step for each byte; the high byte is kept because the low
      // bits of such a generator repeat with short periods.
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<uint8_t>(state >> 56);
    }
    blst_scalar s;
    // The same seed gives the same vector on every run, so each test's inputs are fixed.
    blst_scalar_from_le_bytes(&s, bytes, sizeof bytes);
    blst_fr_from_scalar(&x, &s);
  }
  return out;
}

// [c]G1, so a field result can be compared with a point transform.
blst_p1 times_generator(const blst_fr& c) {
  return lumora_bls12_381::p1_mult(*blst_p1_generator(), c);
}

std::vector<blst_p1> times_generator(const std::vector<blst_fr>& cs) {
  std::vector<blst_p1> out;
  for (const auto& c : cs) out.push_back(times_generator(c));
  return out;
}

// p(x) by Horner's rule.
blst_fr evaluate(const std::vector<blst_fr>& coeffs, const blst_fr& x) {
  blst_fr acc = fr_zero();
  // Runs from the highest coefficient down. For [1, 2, 3] at x = 2, acc goes 3, then 3*2+2 = 8,
  // then 8*2+1 = 17, which equals 1 + 2*2 + 3*4. An empty vector gives zero.
  for (size_t i = coeffs.size(); i-- > 0;) acc = fr_add(fr_mul(acc, x), coeffs[i]);
  return acc;
}

void expect_fr_eq(std::span<const blst_fr> got, std::span<const blst_fr> want) {
  // ASSERT returns from the helper on a size mismatch, so the loop never indexes past the shorter
  // span.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(fr_eq(got[i], want[i])) << "index " << i;
}

void expect_p1_eq(std::span<const blst_p1> got, std::span<const blst_p1> want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(blst_p1_is_equal(&got[i], &want[i])) << "index " << i;
}

TEST(Domain, SizeRoundsUpToPowerOfTwo) {
  // Requests of 0 and 1 both give a one-point domain; the rest round up to a power of two, e.g. 65
  // to 128.
  const std::pair<uint64_t, size_t> cases[] = {{0, 1}, {1, 1},   {2, 2},    {3, 4},
                                               {5, 8}, {64, 64}, {65, 128}, {4096, 4096}};
  for (const auto& [requested, expected] : cases) {
    const Domain d(requested);
    EXPECT_EQ(d.roots.size(), expected) << requested;
  }
}

TEST(Domain, CheckValues) {
  const Domain two(2);
  // For n = 2 the generator is -1, the single stage root is -1, and the one twiddle factor is 1.
  EXPECT_TRUE(fr_eq(two.generator, fr_neg(fr_one())));
  expect_fr_eq(two.omegas, std::vector{fr_neg(fr_one())});
  expect_fr_eq(two.twiddle_factors_bo, std::vector{fr_one()});

  const Domain d(4096);
  EXPECT_TRUE(
      fr_eq(d.generator,
            fr_from_hex("564c0a11a0f704f4fc3e8acfe0f8245f0ad1347b378fbf96e206da11a5d36306")));
  // The 4096-th root is 7^((r-1)/4096).
  const blst_fr r_minus_one_over_4096 =
      fr_from_hex("00073eda753299d7d483339d80809a1d80553bda402fffe5bfeffffffff00000");
  blst_scalar e;
  blst_scalar_from_fr(&e, &r_minus_one_over_4096);
  blst_fr seven_pow = fr_one();
  // Square-and-multiply from the top bit down, reading bit k from byte k/8 of the little-endian
  // scalar. r has 255 bits, so bit 254 is the highest bit that can be set.
  for (int bit = 254; bit >= 0; --bit) {
    seven_pow = fr_mul(seven_pow, seven_pow);
    if ((e.b[bit / 8] >> (bit % 8)) & 1) seven_pow = fr_mul(seven_pow, fr_from_u64(7));
  }
  EXPECT_TRUE(fr_eq(d.generator, seven_pow));

  EXPECT_TRUE(fr_eq(d.domain_size, fr_from_u64(4096)));
  EXPECT_TRUE(fr_eq(fr_mul(d.domain_size, d.domain_size_inv), fr_one()));
  EXPECT_TRUE(fr_eq(fr_mul(d.generator, d.generator_inv), fr_one()));
  // g^2048 = -1 and not 1, so the generator's order is exactly 4096 and not a smaller power of
  // two.
  EXPECT_TRUE(fr_eq(fr_pow(d.generator, 2048), fr_neg(fr_one())));  // primitive
}

TEST(Domain, TablesMatchTheirDefinitions) {
  for (uint64_t n : {4u, 8u, 128u, 4096u}) {
    const Domain d(n);
    for (size_t i = 0; i < n; ++i)
      ASSERT_TRUE(fr_eq(d.roots[i], fr_pow(d.generator, i))) << n << " " << i;
    // One stage root per butterfly level, so log2 n of them, e.g. 12 for 4096. omegas[s] = g^(n >>
    // (s+1)) has order 2^(s+1).
    ASSERT_EQ(d.omegas.size(), static_cast<size_t>(std::countr_zero(n)));
    for (size_t s = 0; s < d.omegas.size(); ++s) {
      EXPECT_TRUE(fr_eq(d.omegas[s], fr_pow(d.generator, n >> (s + 1))));
      EXPECT_TRUE(fr_eq(d.omegas_inv[s], fr_pow(d.generator_inv, n >> (s + 1))));
    }
    // The last stage has n >> log2 n = 1, so its root is the generator itself.
    EXPECT_TRUE(fr_eq(d.omegas.back(), d.generator));
    expect_fr_eq(d.twiddle_factors_bo,
                 lumora_polynomial::precompute_twiddle_factors_bo(d.generator, n));
    expect_fr_eq(d.twiddle_factors_inv_bo,
                 lumora_polynomial::precompute_twiddle_factors_bo(d.generator_inv, n));
  }
  // Stage roots do not depend on n: a smaller domain's are a prefix.
  const Domain small(8), large(8192);
  // Each stage root depends only on its stage, so the three roots of domain 8 are the first three
  // of domain 8192.
  expect_fr_eq(small.omegas, std::span(large.omegas).first(3));
  expect_fr_eq(small.omegas_inv, std::span(large.omegas_inv).first(3));
}

TEST(Domain, OnePointDomain) {
  const blst_fr c = fr_from_u64(42);
  const blst_p1 p = times_generator(c);
  for (uint64_t requested : {0u, 1u}) {
    const Domain d(requested);
    // A one-point domain makes every transform the identity on its single value.
    expect_fr_eq(d.roots, std::vector{fr_one()});
    for (const auto* f : {&d.generator, &d.generator_inv, &d.domain_size, &d.domain_size_inv}) {
      EXPECT_TRUE(fr_eq(*f, fr_one()));
    }
    EXPECT_TRUE(d.omegas.empty() && d.omegas_inv.empty());
    EXPECT_TRUE(d.twiddle_factors_bo.empty() && d.twiddle_factors_inv_bo.empty());

    expect_fr_eq(d.fft_scalars({c}), std::vector{c});
    expect_fr_eq(d.coset_fft_scalars({c}, fr_from_u64(9)), std::vector{c});
    expect_fr_eq(d.ifft_scalars({c}), std::vector{c});
    expect_p1_eq(d.fft_g1({p}), std::vector{p});
    expect_p1_eq(d.ifft_g1_truncated({p}, 1), std::vector{p});
  }
}

using DomainDeathTest = ::testing::Test;

TEST(DomainDeathTest, StopsOnUnsupportedSizes) {
  // Threadsafe style re-executes the test binary for each death statement instead of forking the
  // running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both stops fire before any table is allocated.
  EXPECT_DEATH(Domain((uint64_t{1} << 32) + 1),
               "^two adicity is 32 but group size needed is 2\\^33\n");
  EXPECT_DEATH(Domain(uint64_t{1} << 40), "^two adicity is 32 but group size needed is 2\\^40\n");
  // Above 2^63 no 64-bit power of two exists to round up to, so the power-of-two assertion fires
  // first.
  EXPECT_DEATH(Domain((uint64_t{1} << 63) + 1),
               "^assertion failed: size\\.is_power_of_two\\(\\)\n");
  EXPECT_DEATH(Domain(UINT64_MAX), "^assertion failed: size\\.is_power_of_two\\(\\)\n");
}

TEST(DomainDeathTest, TruncatedInverseRejectsLongOutput) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Domain d(4);
  // An output length of 5 is more than the 4 points of this domain.
  EXPECT_DEATH(d.ifft_g1_truncated({}, 5), "^assertion failed: out_len <= points\\.len\\(\\)\n");
}

// Every transform against its defining sum, evaluated directly.
TEST(Fft, MatchesDirectEvaluation) {
  // Direct evaluation costs n Horner runs of n terms each, so the sizes stop at 512.
  for (uint64_t n : {2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u}) {
    const Domain d(n);
    const auto coeffs = random_scalars(n, n);
    std::vector<blst_fr> want(n), want_inv(n);
    for (size_t k = 0; k < n; ++k) {
      want[k] = evaluate(coeffs, d.roots[k]);
      // The inverse transform at k is p(g^-k) times 1/n, with the input read as coefficients.
      want_inv[k] = fr_mul(evaluate(coeffs, fr_pow(d.generator_inv, k)), d.domain_size_inv);
    }
    expect_fr_eq(d.fft_scalars(coeffs), want);
    expect_fr_eq(d.ifft_scalars(coeffs), want_inv);

    const blst_fr g = fr_from_u64(7);
    std::vector<blst_fr> want_coset(n);
    // Coset points are g times each root, with g = 7.
    for (size_t k = 0; k < n; ++k) want_coset[k] = evaluate(coeffs, fr_mul(g, d.roots[k]));
    expect_fr_eq(d.coset_fft_scalars(coeffs, g), want_coset);
  }
}

TEST(Fft, FourPointFormula) {
  const Domain d(4);
  const blst_fr w = d.generator;
  const auto x = random_scalars(4, 99);
  // For n = 4, w^2 = -1 and w^3 = -w; substituting these into p(w^k) gives the four sums below.
  const blst_fr wx1 = fr_mul(w, x[1]), wx3 = fr_mul(w, x[3]);
  const std::vector<blst_fr> want = {
      fr_add(fr_add(x[0], x[1]), fr_add(x[2], x[3])),
      fr_sub(fr_sub(fr_add(x[0], wx1), x[2]), wx3),
      fr_sub(fr_add(fr_sub(x[0], x[1]), x[2]), x[3]),
      fr_add(fr_sub(fr_sub(x[0], wx1), x[2]), wx3),
  };
  expect_fr_eq(d.fft_scalars(x), want);
}

TEST(Fft, RoundTripsAtSystemSizes) {
  for (uint64_t n : {64u, 128u, 4096u, 8192u}) {
    const Domain d(n);
    // n/2 + 3 values are zero-padded to n, so a round trip in either direction returns the padded
    // vector.
    auto values = random_scalars(n / 2 + 3, n);
    auto padded = values;
    padded.resize(n, fr_zero());
    expect_fr_eq(d.ifft_scalars(d.fft_scalars(values)), padded);
    expect_fr_eq(d.fft_scalars(d.ifft_scalars(padded)), padded);
    // Spot checks of the large transforms against direct evaluation.
    const auto evals = d.fft_scalars(values);
    // Spot checks at the first, second, middle and last roots.
    for (size_t k : {size_t{0}, size_t{1}, n / 2, n - 1}) {
      EXPECT_TRUE(fr_eq(evals[k], evaluate(values, d.roots[k]))) << n << " " << k;
    }
  }
}

TEST(Fft, ResizesItsInput) {
  const Domain d(16);
  const blst_fr c = fr_from_u64(5);
  // Empty input is padded to 16 zeros. A constant polynomial takes its value at every root, so [5]
  // gives sixteen 5s.
  expect_fr_eq(d.fft_scalars({}), std::vector<blst_fr>(16, fr_zero()));
  expect_fr_eq(d.fft_scalars({c}), std::vector<blst_fr>(16, c));

  // Entries beyond n are dropped before transforming.
  auto longer = random_scalars(17, 3);
  const std::vector<blst_fr> first(longer.begin(), longer.begin() + 16);
  expect_fr_eq(d.fft_scalars(longer), d.fft_scalars(first));
  expect_fr_eq(d.ifft_scalars(longer), d.ifft_scalars(first));
  expect_fr_eq(d.coset_fft_scalars(longer, c), d.coset_fft_scalars(first, c));
  const auto points = times_generator(longer);
  const std::vector<blst_p1> first_points(points.begin(), points.begin() + 16);
  expect_p1_eq(d.fft_g1(points), d.fft_g1(first_points));
  expect_p1_eq(d.ifft_g1_truncated(points, 16), d.ifft_g1_truncated(first_points, 16));
}

TEST(Fft, CosetTransformScalesCoefficients) {
  const Domain d(64);
  const auto coeffs = random_scalars(40, 11);
  // With g = 1 the coset transform is the plain one; otherwise it equals the plain transform of
  // c_i * g^i.
  expect_fr_eq(d.coset_fft_scalars(coeffs, fr_one()), d.fft_scalars(coeffs));
  const blst_fr g = random_scalars(1, 12)[0];
  auto scaled = coeffs;
  for (size_t i = 0; i < scaled.size(); ++i) scaled[i] = fr_mul(scaled[i], fr_pow(g, i));
  expect_fr_eq(d.coset_fft_scalars(coeffs, g), d.fft_scalars(scaled));
}

// Scaled coefficients describe p(g X): equal values at z and g z, in place or
// into separate storage.
TEST(PolyCoeff, ScaleByPowersGivesPOfGX) {
  const auto coeffs = random_scalars(33, 13);
  const auto points = random_scalars(2, 14);
  const blst_fr& g = points[0];
  const blst_fr& z = points[1];
  std::vector<blst_fr> scaled(coeffs.size());
  lumora_polynomial::scale_by_powers(coeffs, g, scaled);
  // The scaled polynomial at z is the sum of c_i g^i z^i, which is p(g z).
  EXPECT_TRUE(fr_eq(evaluate(scaled, z), evaluate(coeffs, fr_mul(g, z))));
  auto in_place = coeffs;
  lumora_polynomial::scale_by_powers(in_place, g, in_place);
  expect_fr_eq(in_place, scaled);
  std::vector<blst_fr> none;
  // An empty span takes the early return and stays empty.
  lumora_polynomial::scale_by_powers(none, g, none);
  EXPECT_TRUE(none.empty());
}

// [c_j]G transformed equals [X_k]G for X the field transform of c.
TEST(FftG1, AgreesWithFieldTransform) {
  for (uint64_t n : {2u, 8u, 128u}) {
    const Domain d(n);
    const auto coeffs = random_scalars(n, 100 + n);
    // The transform is linear, so transforming [c_j]G gives [X_k]G, where X is the field transform
    // of c.
    expect_p1_eq(d.fft_g1(times_generator(coeffs)), times_generator(d.fft_scalars(coeffs)));

    const auto inverse = d.ifft_scalars(coeffs);
    // Output lengths 0, 1, n/2 + 1 and n keep only the first out_len inverse results.
    for (uint64_t out_len : {uint64_t{0}, uint64_t{1}, n / 2 + 1, n}) {
      const std::vector<blst_fr> kept(inverse.begin(), inverse.begin() + out_len);
      expect_p1_eq(d.ifft_g1_truncated(times_generator(coeffs), out_len), times_generator(kept));
    }
  }
}

TEST(FftG1, IdentitiesAndSinglePoint) {
  const Domain d(32);
  const blst_p1 p = times_generator(fr_from_u64(1234));
  // One point padded to 32 is a constant polynomial, so every output equals it. An empty input
  // gives 32 identity points.
  expect_p1_eq(d.fft_g1({p}), std::vector<blst_p1>(32, p));
  const auto zeros = d.fft_g1({});
  ASSERT_EQ(zeros.size(), 32u);
  for (const auto& z : zeros) EXPECT_TRUE(blst_p1_is_inf(&z));
  // Mixed identities and points, as the FK20 prover's padded inputs are.
  std::vector<blst_fr> coeffs = random_scalars(32, 5);
  // Zeroing every third coefficient places identity points among the inputs.
  for (size_t i = 0; i < 32; i += 3) coeffs[i] = fr_zero();
  expect_p1_eq(d.fft_g1(times_generator(coeffs)), times_generator(d.fft_scalars(coeffs)));
}

TEST(Fft, DitCoversEveryShortcut) {
  const auto v = random_scalars(3, 77);
  const blst_fr a = v[0], b = v[1], general = v[2];
  // dit maps (a, b) to (a + t b, a - t b). It is checked for t = 1, t = -1 and a general t, each
  // with b nonzero and b zero, on both field elements and G1 points.
  const blst_fr twiddles[] = {fr_one(), fr_neg(fr_one()), general};
  for (const auto& t : twiddles) {
    for (const auto& b_in : {b, fr_zero()}) {
      const blst_fr want_a = fr_add(a, fr_mul(t, b_in)), want_b = fr_sub(a, fr_mul(t, b_in));
      blst_fr fa = a, fb = b_in;
      lumora_polynomial::dit(fa, fb, t);
      EXPECT_TRUE(fr_eq(fa, want_a) && fr_eq(fb, want_b));

      blst_p1 pa = times_generator(a), pb = times_generator(b_in);
      lumora_polynomial::dit(pa, pb, t);
      const blst_p1 qa = times_generator(want_a), qb = times_generator(want_b);
      EXPECT_TRUE(blst_p1_is_equal(&pa, &qa) && blst_p1_is_equal(&pb, &qb));
    }
  }
}

TEST(Fft, TwiddleFactorsInBitReversedOrder) {
  const blst_fr g = fr_from_u64(3);
  // For n = 8 the n/2 factors g^0 to g^3 come in the bit-reversed order of their 2-bit index: 0,
  // 2, 1, 3.
  expect_fr_eq(lumora_polynomial::precompute_twiddle_factors_bo(g, 8),
               std::vector{fr_one(), fr_pow(g, 2), g, fr_pow(g, 3)});
  expect_fr_eq(lumora_polynomial::precompute_twiddle_factors_bo(g, 2), std::vector{fr_one()});
  // n = 0 or 1 has no butterflies, so it has no factors.
  EXPECT_TRUE(lumora_polynomial::precompute_twiddle_factors_bo(g, 1).empty());
  EXPECT_TRUE(lumora_polynomial::precompute_twiddle_factors_bo(g, 0).empty());
}

TEST(Fft, BitReversePermutation) {
  std::vector<int> v = {0, 1, 2, 3, 4, 5, 6, 7};
  lumora_polynomial::bit_reverse_permute(std::span(v));
  // Each index moves to the reversal of its 3 bits, e.g. 1 = 001 goes to 4 = 100 and 3 = 011 goes
  // to 6 = 110.
  EXPECT_EQ(v, (std::vector<int>{0, 4, 2, 6, 1, 5, 3, 7}));
  std::vector<int> one = {9}, none;
  lumora_polynomial::bit_reverse_permute(std::span(one));
  lumora_polynomial::bit_reverse_permute(std::span(none));
  EXPECT_EQ(one, std::vector<int>{9});

  std::vector<uint32_t> big(1 << 13);
  for (uint32_t i = 0; i < big.size(); ++i) big[i] = i;
  lumora_polynomial::bit_reverse_permute(std::span(big));
  for (uint32_t i = 0; i < big.size(); ++i) {
    uint32_t r = 0;
    // Reference reversal, built one bit at a time over 13 bits.
    for (int b = 0; b < 13; ++b) r |= ((i >> b) & 1) << (12 - b);
    ASSERT_EQ(big[i], r);
  }
}

// The integer form every component uses: the low `bits` bits reversed, the
// rest dropped, at both ends of the range of widths.
TEST(Fft, ReverseBits) {
  struct Case {
    uint64_t x;
    unsigned bits;
    uint64_t want;
  };
  // Width 0 always gives 0. Width 64 reverses the whole word, so 1 becomes the top bit.
  const Case cases[] = {
      {0, 0, 0},
      {5, 0, 0},
      {1, 1, 1},
      {0b001, 3, 0b100},
      {0b110, 3, 0b011},
      {0b1011, 3, 0b110},  // bit 3 is above the width
      {1, 7, 64},
      {127, 7, 127},
      {1, 13, 4096},
      {0x0123456789abcdefULL, 64, 0xf7b3d591e6a2c480ULL},
      {1, 64, uint64_t{1} << 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lumora_polynomial::reverse_bits(c.x, c.bits), c.want) << c.x << " " << c.bits;
  }
}

using FftDeathTest = ::testing::Test;

TEST(FftDeathTest, StopsOnLengthsThatAreNotPowersOfTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Lengths 3, 6 and 100 are not powers of two; both the bare permutation and fft_inplace on a
  // 128-point domain's tables must stop with the same message.
  for (size_t n : {3u, 6u, 100u}) {
    std::vector<int> v(n);
    EXPECT_DEATH(lumora_polynomial::bit_reverse_permute(std::span(v)),
                 "^n must be a power of two\n")
        << n;
    const Domain d(128);
    std::vector<blst_fr> x(n);
    EXPECT_DEATH(lumora_polynomial::fft_inplace(d.omegas, d.twiddle_factors_bo, std::span(x)),
                 "^n must be a power of two\n")
        << n;
  }
}

// Transforms nested in a parallel loop and sharing one domain give the same
// results as run alone.
TEST(Fft, NestedParallelUseIsDeterministic) {
  const Domain d(8192);
  // 12 jobs, each a 4096-value input on an 8192-point domain, first computed sequentially to serve
  // as the expected results.
  constexpr size_t JOBS = 12;
  std::vector<std::vector<blst_fr>> inputs(JOBS), want(JOBS), got(JOBS);
  for (size_t i = 0; i < JOBS; ++i) {
    inputs[i] = random_scalars(4096, 1000 + i);
    want[i] = d.fft_scalars(inputs[i]);
  }
  // Each job writes only its own slot of got, and d is const, so the jobs share nothing they
  // modify.
  tbb::parallel_for(size_t{0}, JOBS, [&](size_t i) { got[i] = d.fft_scalars(inputs[i]); });
  for (size_t i = 0; i < JOBS; ++i) expect_fr_eq(got[i], want[i]);
}

}  // namespace
