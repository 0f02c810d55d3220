/*
 * Unit tests for the BLS12-381 helpers: batch conversion of G1 points to affine form, the G1
 * linear combination and both Pippenger entry points, prepared G2 lines and the two-pair pairing
 * check, scalar powers, SHA-256, and reduction of 32 bytes mod r. Each test walks a table of cases
 * and checks every output against a reference built from single blst calls or the test_support
 * helpers. The failure message names the case. The larger multi-scalar tests run inside task
 * arenas of fixed width, so the parallel paths are checked with 1, 2 and 8 workers as well as
 * serially.
 */
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/hash_to_scalar.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/bls12_381/pairings.hpp"
#include "cryptography/bls12_381/pippenger.hpp"
#include "cryptography/bls12_381/tests/test_support.hpp"

namespace lumora_bls12_381 {
namespace {

using lincomb::g1_lincomb;
using testing::g1_affine_times;
using testing::g1_times;
using testing::naive_lincomb;
using testing::random_points;
using testing::random_scalars;
using testing::same_point;

// Compares raw bytes rather than points, so the identity cases pass only if the output is exactly
// the zero-filled struct.
bool affine_bytes_equal(const blst_p1_affine& a, const blst_p1_affine& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// --- g1_batch_normalize ---

TEST(G1BatchNormalize, IdentitiesKeepTheirPositions) {
  // A zero-filled Jacobian point has Z = 0, which blst treats as the point at infinity; the
  // large-batch test relies on the same convention.
  const blst_p1 id{};
  // Doubling gives a Z other than one, so the conversion has work to do.
  blst_p1 p = g1_times(3);
  blst_p1_double(&p, &p);
  blst_p1 q = g1_times(11);
  blst_p1_double(&q, &q);
  // The expected affine form of the identity is the all-zero struct.
  const blst_p1_affine zero{};
  struct Case {
    const char* name;
    std::vector<blst_p1> input;
    std::vector<blst_p1_affine> expected;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"all identities", {id, id, id}, {zero, zero, zero}},
      {"interleaved", {id, p, id, q}, {zero, p1_to_affine(p), zero, p1_to_affine(q)}},
      {"identity last", {p, q, id}, {p1_to_affine(p), p1_to_affine(q), zero}},
      {"single point", {p}, {p1_to_affine(p)}},
  };
  for (const Case& c : cases) {
    // One affine output per input, in input order, with identities left in place.
    const auto out = g1_batch_normalize(c.input);
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_TRUE(affine_bytes_equal(out[i], c.expected[i])) << c.name << " at " << i;
    }
  }
}

TEST(G1BatchNormalize, LargeBatchesMatchPointwiseConversion) {
  // Large enough to be split over the pool; some identities force the
  // compaction path.
  std::vector<blst_p1> points(3001);
  // Doubling from 5G gives a distinct point for each index, each with a non-trivial Z.
  blst_p1 acc = g1_times(5);
  for (size_t i = 0; i < points.size(); ++i) {
    blst_p1_double(&acc, &acc);
    // Index i becomes the identity when i mod 97 is 13: indices 13, 110, 207, up to 2923, so 31 of
    // the 3001 entries.
    points[i] = i % 97 == 13 ? blst_p1{} : acc;
  }
  for (bool with_identities : {false, true}) {
    std::vector<blst_p1> input = points;
    if (!with_identities) {
      for (auto& p : input) {
        // acc now holds the last doubled point, so the first pass has no identities at all.
        if (blst_p1_is_inf(&p)) p = acc;
      }
    }
    const auto out = g1_batch_normalize(input);
    ASSERT_EQ(out.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
      // The reference converts each point on its own.
      ASSERT_TRUE(affine_bytes_equal(out[i], p1_to_affine(input[i]))) << i;
    }
  }
}

// --- g1_lincomb ---

TEST(G1Lincomb, LengthRules) {
  const auto points = random_points(3, 1);
  const auto scalars = random_scalars(3, 2);
  struct Case {
    size_t num_points;
    size_t num_scalars;
    bool expect_value;
  };
  // Both lengths zero gives an empty sum. One length zero against a non-zero one gives no value.
  // Unequal non-zero lengths are accepted.
  const Case cases[] = {
      {0, 0, true}, {3, 0, false}, {0, 2, false}, {3, 2, true}, {2, 3, true}, {3, 3, true},
  };
  for (const Case& c : cases) {
    const auto result =
        g1_lincomb(std::span(points).first(c.num_points), std::span(scalars).first(c.num_scalars));
    ASSERT_EQ(result.has_value(), c.expect_value) << c.num_points << " " << c.num_scalars;
    if (!result) continue;
    // The sum runs over the shorter prefix. For example, 3 points with 2 scalars are compared with
    // the naive sum of the first two pairs.
    const size_t m = std::min(c.num_points, c.num_scalars);
    EXPECT_TRUE(
        same_point(*result, naive_lincomb(std::span(points).first(m), std::span(scalars).first(m))))
        << c.num_points << " " << c.num_scalars;
  }
}

TEST(G1Lincomb, SpecialPointsAndScalars) {
  const blst_p1_affine g = g1_affine_times(1);
  const blst_p1_affine g2 = g1_affine_times(2);
  const blst_p1_affine id{};
  // r − 1 acts as −1, so it turns G into −G.
  const blst_fr r_minus_one = testing::fr_from_limbs(testing::R_MINUS_ONE);
  blst_p1 minus_g = g1_times(1);
  blst_p1_cneg(&minus_g, true);
  struct Case {
    const char* name;
    std::vector<blst_p1_affine> points;
    std::vector<blst_fr> scalars;
    blst_p1 expected;
  };
  // With "single pair after identities", the identities contribute nothing whatever their scalars,
  // so the expected total is the middle pair alone: 3G.
  const Case cases[] = {
      // blst's Pippenger given a count of one also reads (2G, 5): 13G.
      {"single pair", {g}, {fr_from_u64(3)}, g1_times(3)},
      {"single pair after identities",
       {id, g, id},
       {fr_from_u64(7), fr_from_u64(3), fr_from_u64(9)},
       g1_times(3)},
      {"all identities", {id, id}, {fr_from_u64(1), fr_from_u64(2)}, blst_p1{}},
      {"zero scalar", {g, g2}, {fr_zero(), fr_from_u64(4)}, g1_times(8)},
      {"all zero scalars", {g, g2}, {fr_zero(), fr_zero()}, blst_p1{}},
      {"r - 1 negates", {g}, {r_minus_one}, minus_g},
      {"r - 1 among others", {g, g2}, {r_minus_one, fr_from_u64(1)}, g1_times(1)},
  };
  for (const Case& c : cases) {
    const auto result = g1_lincomb(c.points, c.scalars);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_TRUE(same_point(*result, c.expected)) << c.name;
  }
  // The first pair alone out of a longer buffer: the neighbour must not leak in.
  const blst_p1_affine pair_points[] = {g, g2};
  const blst_fr pair_scalars[] = {fr_from_u64(3), fr_from_u64(5)};
  // Both arrays hold a valid second pair, so any read past the one-element spans would change the
  // result away from 3G.
  const auto one = g1_lincomb(std::span(pair_points, 1), std::span(pair_scalars, 1));
  ASSERT_TRUE(one.has_value());
  EXPECT_TRUE(same_point(*one, g1_times(3)));
}

// Reference for the larger sizes, computed in parallel to keep the test fast.
blst_p1 parallel_naive_lincomb(std::span<const blst_p1_affine> points,
                               std::span<const blst_fr> scalars) {
  std::vector<blst_p1> terms(points.size());
  tbb::parallel_for(size_t{0}, points.size(),
                    [&](size_t i) { terms[i] = p1_mult(p1_from_affine(points[i]), scalars[i]); });
  blst_p1 acc{};
  // Terms are summed serially in index order. add_or_double copes with repeated terms and the
  // starting identity.
  for (const auto& t : terms) blst_p1_add_or_double(&acc, &acc, &t);
  return acc;
}

TEST(G1Lincomb, AnyThreadCountMatchesReference) {
  // Sizes around the parallel threshold and a blob's worth; a few
  // identities exercise the compaction on the parallel path too.
  const size_t MAX_POINTS = 4096;
  auto points = random_points(MAX_POINTS, 7);
  const auto scalars = random_scalars(MAX_POINTS, 8);
  // Every 401st point from index 5 becomes the identity: 5, 406, ..., 4015. That is eleven for n =
  // 4096, and only index 5 for the sizes near 64.
  for (size_t i = 5; i < MAX_POINTS; i += 401) points[i] = blst_p1_affine{};
  for (size_t n : {63, 64, 65, 4096}) {
    const auto pts = std::span<const blst_p1_affine>(points).first(n);
    const auto scs = std::span<const blst_fr>(scalars).first(n);
    const blst_p1 expected = parallel_naive_lincomb(pts, scs);
    for (int threads : {1, 2, 8}) {
      // The arena limits how many workers g1_lincomb's parallel work can use while it runs inside
      // execute.
      tbb::task_arena arena(threads);
      std::optional<blst_p1> result;
      arena.execute([&] { result = g1_lincomb(pts, scs); });
      ASSERT_TRUE(result.has_value());
      EXPECT_TRUE(same_point(*result, expected)) << "n=" << n << " threads=" << threads;
    }
  }
}

TEST(PippengerTiled, EveryTilingMatchesReference) {
  // Thread counts far above the machine's reach the grids that also split
  // the points into ranges, down to two-bit windows.
  const size_t MAX_POINTS = 4096;
  const auto points = random_points(MAX_POINTS, 9);
  const auto scalars = random_scalars(MAX_POINTS, 10);
  // Each scalar is serialized as 32 little-endian bytes, back to back, which is the layout the
  // Pippenger functions take.
  std::vector<uint8_t> bytes;
  for (const blst_fr& s : scalars) {
    const auto le = fr_to_le_bytes(s);
    bytes.insert(bytes.end(), le.begin(), le.end());
  }
  // Sizes start at 2 because both functions need two points. 16, 127 and 128 sit on the edges of
  // the serial tile-kernel range. The points are left free of identities, which those functions do
  // not accept.
  for (size_t n : {2, 3, 5, 16, 33, 64, 127, 128, 1000, 4096}) {
    const auto pts = std::span<const blst_p1_affine>(points).first(n);
    const auto scs = std::span<const uint8_t>(bytes).first(32 * n);
    const blst_p1 expected = parallel_naive_lincomb(pts, std::span(scalars).first(n));
    EXPECT_TRUE(same_point(pippenger_serial(pts, scs), expected)) << "n=" << n;
    // Counts far above the point count force the finest tilings; all of them must give the same
    // point.
    for (size_t threads : {1, 2, 3, 8, 64, 300, 1024, 100000}) {
      EXPECT_TRUE(same_point(pippenger_tiled(pts, scs, threads), expected))
          << "n=" << n << " threads=" << threads;
    }
  }
}

// --- multi_pairings and PreparedG2 ---

TEST(PreparedG2, LinesOnlyForFinitePoints) {
  // The zero-filled affine point stands for infinity and gets no precomputed lines.
  const PreparedG2 infinite(blst_p2_affine{});
  EXPECT_TRUE(infinite.infinity);
  EXPECT_TRUE(infinite.lines.empty());
  const PreparedG2 finite(*blst_p2_affine_generator());
  EXPECT_FALSE(finite.infinity);
  // 68 is the same line count that blst_precompute_lines fills in the dispatch test.
  EXPECT_EQ(finite.lines.size(), 68u);
}

// Every case expects true exactly when e(p1, q1)·e(p2, q2) is one.
TEST(MultiPairings, Verdicts) {
  const blst_p1_affine p = g1_affine_times(7);
  const blst_p1_affine minus_p = testing::p1_affine_neg(p);
  // 35G is 5·p, since p is 7G.
  const blst_p1_affine p5 = g1_affine_times(35);
  // The off-by-one case gives e(G, Q)^(35 − 5), which is not one.
  const blst_p1_affine minus_g = testing::p1_affine_neg(g1_affine_times(1));
  const blst_p1_affine id{};
  const PreparedG2 q(*blst_p2_affine_generator());
  blst_p2 q5_jac;
  const uint8_t five[1] = {5};
  // The one-byte scalar 5 is read over 8 bits, giving 5Q.
  blst_p2_mult(&q5_jac, blst_p2_generator(), five, 8);
  blst_p2_affine q5_aff;
  blst_p2_to_affine(&q5_aff, &q5_jac);
  const PreparedG2 q5(q5_aff);
  const PreparedG2 inf(blst_p2_affine{});

  struct Case {
    const char* name;
    const blst_p1_affine& p1;
    const PreparedG2& q1;
    const blst_p1_affine& p2;
    const PreparedG2& q2;
    bool expected;
  };
  const Case cases[] = {
      {"P,Q and -P,Q", p, q, minus_p, q, true},
      {"P,Q twice", p, q, p, q, false},
      {"bilinear: 5P,Q and -P,5Q", p5, q, testing::p1_affine_neg(p), q5, true},
      {"bilinear off by one", p5, q, minus_g, q5, false},
      {"identity G1 leaves the other pair", id, q, p, q, false},
      {"infinite G2 leaves the other pair", p, inf, p, q, false},
      {"both pairs trivial", id, q, p, inf, true},
      {"identity G1 and infinite G2", id, inf, id, inf, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(multi_pairings(c.p1, c.q1, c.p2, c.q2), c.expected) << c.name;
  }
}

// --- fr_powers ---

TEST(FrPowers, RunningProductsFromOne) {
  // A count of zero gives an empty vector.
  EXPECT_TRUE(fr_powers(fr_from_u64(3), 0).empty());
  const blst_fr base = random_scalars(1, 21)[0];
  for (size_t count : {1u, 2u, 7u}) {
    const std::vector<blst_fr> powers = fr_powers(base, count);
    ASSERT_EQ(powers.size(), count);
    // powers[i] must equal base^i, starting from base^0 = 1.
    for (size_t i = 0; i < count; ++i) EXPECT_TRUE(fr_eq(powers[i], fr_pow(base, i))) << i;
  }
}

// --- sha256 ---

std::string hex_of(const Sha256Digest& digest) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (uint8_t byte : digest) {
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0xf];
  }
  return out;
}

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The published test vectors, whole and fed in pieces (empty ones included).
TEST(Sha256, KnownDigestsWholeAndInPieces) {
  // These 56 bytes leave no room in one 64-byte block for the padding byte and the 8-byte length,
  // so finishing needs a second block.
  const std::string_view two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  struct Case {
    std::string_view text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {two_blocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex_of(sha256(bytes_of(c.text))), c.digest) << c.text;
    // The text is cut at 0, at a third and at its end, with an extra empty update in between. For
    // the empty text every cut is 0.
    for (size_t cut : {size_t{0}, c.text.size() / 3, c.text.size()}) {
      Sha256 hash;
      hash.update(bytes_of(c.text.substr(0, cut)));
      hash.update({});
      hash.update(bytes_of(c.text.substr(cut)));
      EXPECT_EQ(hex_of(hash.finish()), c.digest) << c.text << " cut at " << cut;
    }
  }
}

// --- reduce_bytes_to_scalar_bias ---

TEST(ReduceBytesToScalarBias, ReducesModR) {
  // Big-endian bytes of r.
  const std::array<uint8_t, 32> r = {0x73, 0xed, 0xa7, 0x53, 0x29, 0x9d, 0x7d, 0x48,
                                     0x33, 0x39, 0xd8, 0x08, 0x09, 0xa1, 0xd8, 0x05,
                                     0x53, 0xbd, 0xa4, 0x02, 0xff, 0xfe, 0x5b, 0xfe,
                                     0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01};
  std::array<uint8_t, 32> r_plus_5 = r;
  // The last byte of r is 0x01, so adding 5 gives 0x06 with no carry.
  r_plus_5[31] += 5;
  std::array<uint8_t, 32> r_minus_1 = r;
  // Likewise 0x01 − 1 gives 0x00 with no borrow.
  r_minus_1[31] -= 1;
  std::array<uint8_t, 32> all_ones;
  all_ones.fill(0xff);
  std::array<uint8_t, 32> small{};
  // Big-endian bytes 0x01 0x02 at the end make the value 0x102.
  small[30] = 0x01;
  small[31] = 0x02;
  struct Case {
    const char* name;
    std::array<uint8_t, 32> bytes;
    blst_fr expected;
  };
  const Case cases[] = {
      {"zero", {}, fr_zero()},
      {"r", r, fr_zero()},
      {"r + 5", r_plus_5, fr_from_u64(5)},
      {"r - 1 is canonical", r_minus_1, testing::fr_from_limbs(testing::R_MINUS_ONE)},
      {"small value", small, fr_from_u64(0x102)},
      // (2^256 - 1) mod r
      {"all 0xff", all_ones,
       testing::fr_from_limbs(
           {0x00000001fffffffd, 0x5884b7fa00034802, 0x998c4fefecbc4ff5, 0x1824b159acc5056f})},
  };
  for (const Case& c : cases) {
    // r as big-endian bytes reducing to zero shows that the input is read big-endian.
    EXPECT_TRUE(fr_eq(reduce_bytes_to_scalar_bias(c.bytes), c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace lumora_bls12_381
