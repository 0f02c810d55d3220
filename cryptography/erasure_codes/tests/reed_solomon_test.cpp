/*
 * Tests the Reed–Solomon erasure decoder end to end. One shared decoder instance recovers random
 * polynomials of 4096 coefficients from their 8192-point FFT after whole blocks, the positions j
 * with j mod 128 = b, are overwritten with random values. Further cases cover repeated and
 * unordered block lists, codewords longer or shorter than the domain, arbitrary known values, and
 * each error record together with its exact debug text. The polynomial product and vanishing
 * polynomial that the decoder builds on are checked first.
 */
#include "cryptography/erasure_codes/reed_solomon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "common/debug_string.hpp"
#include "cryptography/polynomial/poly_coeff.hpp"
#include "testing/known_tau_setup.hpp"

namespace {

using lumora_erasure_codes::ReedSolomon;
using lumora_testing::fr_equal;
using lumora_testing::FrRng;
namespace rse = lumora_erasure_codes::reed_solomon_error;

// Block count, domain size and coefficient count the decoder is expected to use.
constexpr uint64_t NUM_BLOCKS = 128;
constexpr uint64_t DOMAIN_SIZE = 8192;
constexpr uint64_t POLY_LEN = 4096;

// Built once on first use and shared by every test, since it is immutable after construction.
const ReedSolomon& decoder() {
  static const ReedSolomon rs;
  return rs;
}

// Equal length and every field element equal, compared in order.
bool same_coeffs(const std::vector<blst_fr>& a, const std::vector<blst_fr>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), fr_equal);
}

// Overwrites every position of the listed blocks (j = b mod 128).
void scramble_blocks(std::vector<blst_fr>& codeword, const std::vector<uint64_t>& blocks,
                     FrRng& rng) {
  // Block b owns positions b, b + 128, ..., b + 63 * 128, 64 in all.
  for (uint64_t b : blocks) {
    for (uint64_t j = b; j < DOMAIN_SIZE; j += NUM_BLOCKS) codeword[j] = rng.next();
  }
}

// Values begin, begin + step, ... below end; empty if begin >= end.
std::vector<uint64_t> range(uint64_t begin, uint64_t end, uint64_t step = 1) {
  std::vector<uint64_t> out;
  for (uint64_t i = begin; i < end; i += step) out.push_back(i);
  return out;
}

// Shuffles all 128 block indices with a seeded generator and keeps the first count, so the result
// is distinct and the same on every run.
std::vector<uint64_t> random_blocks(uint64_t seed, size_t count) {
  std::vector<uint64_t> all = range(0, NUM_BLOCKS);
  std::mt19937_64 gen(seed);
  std::shuffle(all.begin(), all.end(), gen);
  all.resize(count);
  return all;
}

// The decoder's vanishing polynomial comes from these two.
TEST(PolyCoeff, ProductAndVanishingPolynomial) {
  using lumora_polynomial::poly_mul;
  using lumora_polynomial::vanishing_poly;
  using lumora_testing::eval_poly;
  FrRng rng(99);
  const auto a = rng.vector(5), b = rng.vector(3);
  const blst_fr x = rng.next();
  const auto ab = poly_mul(a, b);
  // Degrees 4 and 2 multiply to degree 6, which takes 7 coefficients.
  ASSERT_EQ(ab.size(), 7u);
  blst_fr expected;
  const blst_fr ax = eval_poly(a, x), bx = eval_poly(b, x);
  blst_fr_mul(&expected, &ax, &bx);
  EXPECT_TRUE(fr_equal(eval_poly(ab, x), expected));
  // An empty factor yields an empty product, not a zero constant.
  EXPECT_TRUE(poly_mul(a, {}).empty());

  // With no roots the vanishing polynomial is the constant 1.
  const auto none = vanishing_poly({});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(fr_equal(none[0], lumora_testing::fr_u64(1)));
  auto roots = rng.vector(4);
  roots.push_back(roots[1]);  // a repeated root
  const auto z = vanishing_poly(roots);
  // A repeated root still adds a factor: 5 roots give a monic polynomial of 6 coefficients.
  ASSERT_EQ(z.size(), roots.size() + 1);
  EXPECT_TRUE(fr_equal(z.back(), lumora_testing::fr_u64(1)));
  for (const auto& r : roots) EXPECT_TRUE(fr_equal(eval_poly(z, r), blst_fr{}));
  // The random point is assumed to differ from all roots, so the value there should be nonzero.
  EXPECT_FALSE(fr_equal(eval_poly(z, x), blst_fr{}));
}

TEST(ReedSolomon, RecordHoldsTheSystemParameters) {
  const ReedSolomon& rs = decoder();
  EXPECT_EQ(rs.evaluation_domain.size(), DOMAIN_SIZE);
  EXPECT_EQ(rs.block_domain.size(), NUM_BLOCKS);
  EXPECT_EQ(rs.expansion_factor, 2u);
  EXPECT_EQ(rs.poly_len, POLY_LEN);
  EXPECT_EQ(rs.num_blocks, NUM_BLOCKS);
  EXPECT_EQ(rs.points_per_block, 64u);
  EXPECT_TRUE(fr_equal(rs.coset_gen, lumora_testing::fr_u64(7)));
  blst_fr one;
  // The stored inverse must satisfy 7 * 7^-1 = 1.
  blst_fr_mul(&one, &rs.coset_gen, &rs.coset_gen_inv);
  EXPECT_TRUE(fr_equal(one, lumora_testing::fr_u64(1)));
}

struct RecoveryCase {
  std::string name;
  std::vector<uint64_t> missing;
};

TEST(ReedSolomon, RecoversFromAnyHalfOfTheBlocks) {
  // Every list has at most 64 entries, the decoder's erasure limit; the halves, parities and
  // random picks sit exactly at it.
  const std::vector<RecoveryCase> cases = {
      {"none missing", {}},
      {"one block", {77}},
      {"first half", range(0, 64)},
      {"second half", range(64, 128)},
      {"even blocks", range(0, 128, 2)},
      {"odd blocks", range(1, 128, 2)},
      {"random 64 a", random_blocks(1, 64)},
      {"random 64 b", random_blocks(2, 64)},
      {"random 33", random_blocks(3, 33)},
      {"repeats within the limit", {5, 9, 5, 127, 9, 0}},
      {"63 distinct and one repeat",
       [] {
         // 63 distinct blocks plus one repeat make 64 entries, still within the limit.
         auto m = random_blocks(4, 63);
         m.push_back(m[17]);
         return m;
       }()},
  };
  FrRng rng(1104);
  const auto coeffs = rng.vector(POLY_LEN);
  const auto codeword = decoder().evaluation_domain.fft_scalars(coeffs);
  // The codeword's block layout: position j holds p(w^j).
  for (uint64_t j : {uint64_t{0}, uint64_t{1}, uint64_t{128}, uint64_t{8191}}) {
    ASSERT_TRUE(fr_equal(codeword[j],
                         lumora_testing::eval_poly(coeffs, decoder().evaluation_domain.roots[j])));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, since the decoder takes the codeword by value and it is
    // moved in.
    auto received = codeword;
    scramble_blocks(received, c.missing, rng);
    auto result = decoder().recover_polynomial_coefficient(std::move(received), c.missing);
    ASSERT_TRUE(result.has_value()) << lumora::debug_string(result.error());
    EXPECT_TRUE(same_coeffs(*result, coeffs));
  }
}

TEST(ReedSolomon, ValuesOfMissingBlocksDoNotMatter) {
  FrRng rng(7);
  // The resized tail stays zero, so the decoder must reproduce those zeros too.
  std::vector<blst_fr> coeffs = rng.vector(100);  // low degree: the top coefficients are zero
  coeffs.resize(POLY_LEN, blst_fr{});
  const auto codeword = decoder().evaluation_domain.fft_scalars(coeffs);
  const auto missing = random_blocks(9, 64);
  // One copy sets the missing blocks to zero, the other to random values; both must give the same
  // polynomial.
  auto zeroed = codeword;
  for (uint64_t b : missing) {
    for (uint64_t j = b; j < DOMAIN_SIZE; j += NUM_BLOCKS) zeroed[j] = blst_fr{};
  }
  auto garbled = codeword;
  scramble_blocks(garbled, missing, rng);
  auto from_zeroed = decoder().recover_polynomial_coefficient(std::move(zeroed), missing);
  auto from_garbled = decoder().recover_polynomial_coefficient(std::move(garbled), missing);
  ASSERT_TRUE(from_zeroed.has_value());
  ASSERT_TRUE(from_garbled.has_value());
  EXPECT_TRUE(same_coeffs(*from_zeroed, coeffs));
  EXPECT_TRUE(same_coeffs(*from_garbled, coeffs));
}

// 4096 known values always lie on one polynomial of fewer than 4096
// coefficients, whatever they are; re-encoding it reproduces them.
TEST(ReedSolomon, AnyValuesInHalfTheBlocksDetermineAPolynomial) {
  FrRng rng(64);
  // 8192 unrelated values: the 64 known blocks give 64 * 64 = 4096 values, exactly enough to fix
  // one polynomial with 4096 coefficients.
  const auto codeword = rng.vector(DOMAIN_SIZE);
  const auto missing = random_blocks(11, 64);
  auto result = decoder().recover_polynomial_coefficient(codeword, missing);
  ASSERT_TRUE(result.has_value()) << lumora::debug_string(result.error());
  ASSERT_EQ(result->size(), POLY_LEN);
  const auto reencoded = decoder().evaluation_domain.fft_scalars(*result);
  // Position j belongs to block j mod 128, so only known blocks are compared.
  std::vector<bool> is_missing(NUM_BLOCKS, false);
  for (uint64_t b : missing) is_missing[b] = true;
  for (uint64_t j = 0; j < DOMAIN_SIZE; ++j) {
    if (!is_missing[j % NUM_BLOCKS]) {
      ASSERT_TRUE(fr_equal(reencoded[j], codeword[j])) << j;
    }
  }
}

TEST(ReedSolomon, CodewordLengthOtherThanTheDomain) {
  FrRng rng(3);
  const auto coeffs = rng.vector(POLY_LEN);
  auto longer = decoder().evaluation_domain.fft_scalars(coeffs);
  // Entries past 8192 are cut off before decoding.
  for (int i = 0; i < 10; ++i) longer.push_back(rng.next());  // ignored past the domain
  auto from_longer = decoder().recover_polynomial_coefficient(std::move(longer), {3, 4});
  ASSERT_TRUE(from_longer.has_value());
  EXPECT_TRUE(same_coeffs(*from_longer, coeffs));

  // A short codeword is padded with zeros: empty is the zero polynomial.
  auto from_empty = decoder().recover_polynomial_coefficient({}, {1, 2, 3});
  // Padding 0 entries to 8192 zeros gives the zero polynomial whatever blocks are listed.
  ASSERT_TRUE(from_empty.has_value());
  EXPECT_TRUE(same_coeffs(*from_empty, std::vector<blst_fr>(POLY_LEN, blst_fr{})));
}

struct ErrorCase {
  std::string name;
  std::vector<uint64_t> missing;
  lumora_erasure_codes::ReedSolomonError expected;
  std::string text;
};

TEST(ReedSolomon, RejectsBadMissingLists) {
  // 100 entries exceed the limit and one index is out of range; the index check runs first, so
  // InvalidBlockIndex is reported.
  std::vector<uint64_t> hundred_with_128 = range(0, 100);
  hundred_with_128[42] = 128;
  // Two bad indices; the one earlier in the list, 1000 at entry 10, is the one reported.
  std::vector<uint64_t> two_bad = range(0, 100);
  two_bad[10] = 1000;
  two_bad[20] = 128;
  // 64 distinct blocks plus a repeat of block 0 make 65 entries, one over the limit.
  std::vector<uint64_t> repeat_past_limit = range(0, 64);
  repeat_past_limit.push_back(0);
  const std::vector<ErrorCase> cases = {
      {"65 missing", range(0, 65), rse::TooManyBlockErasures{65, 64},
       "TooManyBlockErasures { num_block_erasures: 65, max_num_block_erasures_accepted: 64 }"},
      {"a repeat counts toward the limit", repeat_past_limit, rse::TooManyBlockErasures{65, 64},
       "TooManyBlockErasures { num_block_erasures: 65, max_num_block_erasures_accepted: 64 }"},
      {"all 128 missing", range(0, 128), rse::TooManyBlockErasures{128, 64},
       "TooManyBlockErasures { num_block_erasures: 128, max_num_block_erasures_accepted: 64 }"},
      {"index before count", hundred_with_128, rse::InvalidBlockIndex{128, 128},
       "InvalidBlockIndex { block_index: 128, block_size: 128 }"},
      {"first bad index wins", two_bad, rse::InvalidBlockIndex{1000, 128},
       "InvalidBlockIndex { block_index: 1000, block_size: 128 }"},
      {"largest index",
       {3, UINT64_MAX},
       rse::InvalidBlockIndex{UINT64_MAX, 128},
       "InvalidBlockIndex { block_index: 18446744073709551615, block_size: 128 }"},
  };
  FrRng rng(5);
  const auto codeword = rng.vector(DOMAIN_SIZE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = decoder().recover_polynomial_coefficient(codeword, c.missing);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.expected);
    EXPECT_EQ(lumora::debug_string(result.error()), c.text);
  }
}

TEST(ReedSolomon, RejectsKnownValuesOffEveryShortPolynomial) {
  FrRng rng(6);
  const auto coeffs = rng.vector(POLY_LEN);
  const auto codeword = decoder().evaluation_domain.fft_scalars(coeffs);
  const blst_fr one = lumora_testing::fr_u64(1);
  // Position 0 lies in block 0, which none of these lists names.
  for (const auto& missing : {std::vector<uint64_t>{}, std::vector<uint64_t>{127}, range(1, 64)}) {
    auto altered = codeword;
    // Adds one to the value at position 0, so the known values no longer come from one polynomial.
    blst_fr_add(&altered[0], &altered[0], &one);
    SCOPED_TRACE(missing.size());
    auto result = decoder().recover_polynomial_coefficient(std::move(altered), missing);
    ASSERT_FALSE(result.has_value());
    const lumora_erasure_codes::ReedSolomonError expected =
        rse::PolynomialHasInvalidLength{8192, 4096};
    EXPECT_EQ(result.error(), expected);
    EXPECT_EQ(lumora::debug_string(result.error()),
              "PolynomialHasInvalidLength { num_coefficients: 8192, expected_num_coefficients: "
              "4096 }");
  }
}

}  // namespace
