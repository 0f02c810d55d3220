/*
 * Tests for the serialization layer. Scalars must be canonical. Blobs and cells decode in order
 * and report their first bad element. G1 points must decompress, lie on the curve and lie in the
 * subgroup. The list decoders must keep input order and report the first bad item on both their
 * sequential and their pool paths. The serializers stop the process on wrongly shaped input, and
 * the hex setup readers skip the subgroup test but stop on any malformed string. Inputs come from
 * seeded generators and multiples of the generator, so every run sees the same data.
 */
#include "serialization/serialization.hpp"

#include <blst.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/debug_string.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "serialization/hex_points.hpp"
#include "testing/bytes.hpp"

namespace {

using namespace lumora_serialization;
using lumora_bls12_381::fr_eq;
using lumora_bls12_381::fr_from_u64;
using lumora_testing::to_hex;
using Bytes32 = std::array<uint8_t, 32>;
using Bytes48 = std::array<uint8_t, 48>;

// The modulus itself is the smallest 32-byte value the scalar decoder must reject; the tests
// derive their edge cases from it.
constexpr Bytes32 R = lumora_testing::SCALAR_MODULUS;

// Bytes of r + delta, for the boundary cases: r_plus(-1) is r - 1, the largest accepted value, and
// r_plus(5) is a rejected value that differs from r only in its last byte.
Bytes32 r_plus(int delta) {
  Bytes32 out = R;
  out[31] = static_cast<uint8_t>(out[31] + delta);  // r ends in 0x01: no carry for -1..+254
  return out;
}

// Canonical field elements over the whole range (top byte kept below r's).
std::vector<blst_fr> random_scalars(size_t n, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<blst_fr> out(n);
  for (auto& s : out) {
    Bytes32 bytes;
    for (auto& b : bytes) b = static_cast<uint8_t>(gen());
    bytes[0] &= 0x6f;
    // The unchecked dereference relies on the mask above: with the top byte at most 0x6f, every
    // draw is canonical and decodes.
    s = *deserialize_scalar(bytes);
  }
  return out;
}

// k * generator for k = 1..n.
std::vector<blst_p1_affine> generator_multiples(size_t n) {
  std::vector<blst_p1_affine> out(n);
  // acc holds (i + 1) times the generator when entry i is written, so out[6] is 7G; n = 0 returns
  // an empty list.
  blst_p1 acc = *blst_p1_generator();
  for (auto& p : out) {
    blst_p1_to_affine(&p, &acc);
    // The add-or-double call also covers equal inputs, as on the first pass, where acc is the
    // generator itself.
    blst_p1_add_or_double(&acc, &acc, blst_p1_generator());
  }
  return out;
}

Bytes48 compress(const blst_p1_affine& p) {
  Bytes48 out;
  blst_p1_affine_compress(out.data(), &p);
  return out;
}

// The two structs are compared byte for byte, so the zeroed struct in the cases below stands for
// the expected point at infinity.
bool same_point(const blst_p1_affine& a, const blst_p1_affine& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

std::vector<uint8_t> as_vector(std::span<const uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// A point of y^2 = x^3 + 4 outside the prime-order subgroup: the curve's
// cofactor is large, so the first x with a square right-hand side will do.
blst_p1_affine off_subgroup_point() {
  const uint64_t four_limbs[6] = {4, 0, 0, 0, 0, 0};
  blst_fp four;
  blst_fp_from_uint64(&four, four_limbs);
  // The loop has no bound; it returns at the first x for which x^3 + 4 has a square root. The
  // callers assert that the result is on the curve and outside G1 before they use it.
  for (uint64_t k = 1;; ++k) {
    const uint64_t x_limbs[6] = {k, 0, 0, 0, 0, 0};
    blst_p1_affine p;
    blst_fp_from_uint64(&p.x, x_limbs);
    blst_fp rhs;
    blst_fp_sqr(&rhs, &p.x);
    blst_fp_mul(&rhs, &rhs, &p.x);
    blst_fp_add(&rhs, &rhs, &four);
    if (blst_fp_sqrt(&p.y, &rhs)) return p;
  }
}

// Standard compression written out: flags in the top three bits of x's
// big-endian bytes; the sign flag marks the larger of y and -y.
Bytes48 compress_by_hand(const blst_p1_affine& p) {
  Bytes48 out;
  blst_bendian_from_fp(out.data(), &p.x);
  blst_fp neg_y;
  blst_fp_cneg(&neg_y, &p.y, true);
  Bytes48 y_bytes, neg_y_bytes;
  blst_bendian_from_fp(y_bytes.data(), &p.y);
  blst_bendian_from_fp(neg_y_bytes.data(), &neg_y);
  // Sets the compression flag only; the infinity flag stays clear, so p must not be the point at
  // infinity.
  out[0] |= 0x80;
  // Array comparison is lexicographic, which on big-endian bytes of equal length orders the values
  // as integers.
  if (y_bytes > neg_y_bytes) out[0] |= 0x20;
  return out;
}

// Zero, one and r - 1 must decode and re-encode to the same bytes; r, r + 1 and all-0xff bytes
// must fail with an error that carries the 32 input bytes.
TEST(Scalar, AcceptsExactlyTheCanonicalRange) {
  Bytes32 zero{}, one{}, all_ff;
  one[31] = 1;
  all_ff.fill(0xff);
  struct Case {
    Bytes32 bytes;
    bool accepted;
  };
  const Case cases[] = {
      {zero, true}, {one, true},        {r_plus(-1), true},
      {R, false},   {r_plus(1), false}, {all_ff, false},
  };
  for (const auto& c : cases) {
    const auto decoded = deserialize_scalar(c.bytes);
    ASSERT_EQ(decoded.has_value(), c.accepted) << to_hex(c.bytes);
    if (c.accepted) {
      EXPECT_EQ(serialize_scalar(*decoded), c.bytes);
    } else {
      EXPECT_EQ(decoded.error(),
                errors::Error{errors::error::CouldNotDeserializeScalar{as_vector(c.bytes)}});
    }
  }
  // Checks the decoded value itself, not only the round trip: byte 31 set to 1 must give the field
  // element 1.
  EXPECT_TRUE(fr_eq(*deserialize_scalar(one), fr_from_u64(1)));
}

TEST(Scalar, RoundTripsThroughBytes) {
  for (const blst_fr& s : random_scalars(64, 1)) {
    EXPECT_TRUE(fr_eq(*deserialize_scalar(serialize_scalar(s)), s));
  }
}

TEST(Blob, DecodesEveryElementInOrder) {
  std::vector<uint8_t> zeros(BYTES_PER_BLOB, 0);
  // An all-zero blob decodes to FIELD_ELEMENTS_PER_BLOB zeros, which shows that the element count
  // is the blob length divided by 32.
  const auto decoded_zeros = deserialize_blob_to_scalars(zeros);
  ASSERT_TRUE(decoded_zeros.has_value());
  ASSERT_EQ(decoded_zeros->size(), FIELD_ELEMENTS_PER_BLOB);
  for (const blst_fr& s : *decoded_zeros) EXPECT_TRUE(lumora_bls12_381::fr_is_zero(s));

  const auto scalars = random_scalars(FIELD_ELEMENTS_PER_BLOB, 2);
  std::vector<uint8_t> blob;
  for (const blst_fr& s : scalars) {
    const auto bytes = serialize_scalar(s);
    blob.insert(blob.end(), bytes.begin(), bytes.end());
  }
  const auto decoded = deserialize_blob_to_scalars(blob);
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->size(), scalars.size());
  for (size_t i = 0; i < scalars.size(); ++i) EXPECT_TRUE(fr_eq((*decoded)[i], scalars[i]));
}

// Elements 5 (exactly r) and 9 (all 0xff) are both bad; the error must name element 5, because
// decoding stops at the first failure.
TEST(Blob, ReportsTheFirstBadElement) {
  std::vector<uint8_t> blob(BYTES_PER_BLOB, 0);
  const Bytes32 at_5 = R;
  Bytes32 at_9;
  at_9.fill(0xff);
  std::memcpy(blob.data() + 5 * 32, at_5.data(), 32);
  std::memcpy(blob.data() + 9 * 32, at_9.data(), 32);
  const auto decoded = deserialize_blob_to_scalars(blob);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(),
            errors::Error{errors::error::CouldNotDeserializeScalar{as_vector(at_5)}});
}

TEST(G1Point, AcceptsOnlySubgroupPoints) {
  Bytes48 infinity{}, infinity_with_sign{}, no_flags{}, x_zero{};
  // 0xc0 sets the compression and infinity flags with all other bits zero, which is the one
  // accepted encoding of infinity.
  infinity[0] = 0xc0;
  infinity_with_sign[0] = 0xe0;
  x_zero[0] = 0x80;  // (0, 2) is on the curve but of order 3
  // The base-field modulus p with the compression flag: x out of range.
  const Bytes48 p_bytes = {0x1a, 0x01, 0x11, 0xea, 0x39, 0x7f, 0xe6, 0x9a, 0x4b, 0x1b, 0xa7, 0xb6,
                           0x43, 0x4b, 0xac, 0xd7, 0x64, 0x77, 0x4b, 0x84, 0xf3, 0x85, 0x12, 0xbf,
                           0x67, 0x30, 0xd2, 0xa0, 0xf6, 0xb0, 0xf6, 0x24, 0x1e, 0xab, 0xff, 0xfe,
                           0xb1, 0x53, 0xff, 0xff, 0xb9, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xaa, 0xab};
  Bytes48 x_is_p = p_bytes;
  x_is_p[0] |= 0x80;

  const blst_p1_affine outside = off_subgroup_point();
  ASSERT_TRUE(blst_p1_affine_on_curve(&outside));
  ASSERT_FALSE(blst_p1_affine_in_g1(&outside));
  // The hand-built encoding must match blst's own, so the rejection below comes from the subgroup
  // test and not from a badly built input.
  const Bytes48 outside_bytes = compress_by_hand(outside);
  ASSERT_EQ(outside_bytes, compress(outside));

  const blst_p1_affine g = *blst_p1_affine_generator();
  struct Case {
    const char* name;
    Bytes48 bytes;
    bool accepted;
    blst_p1_affine point;
  };
  const Case cases[] = {
      {"infinity", infinity, true, blst_p1_affine{}},
      {"generator", compress(g), true, g},
      {"7 * generator", compress(generator_multiples(7)[6]), true, generator_multiples(7)[6]},
      {"infinity with sign flag", infinity_with_sign, false, {}},
      {"compression flag clear", no_flags, false, {}},
      {"x = 0", x_zero, false, {}},
      {"x = p", x_is_p, false, {}},
      {"on the curve, outside G1", outside_bytes, false, {}},
  };
  for (const auto& c : cases) {
    const auto decoded = deserialize_compressed_g1(c.bytes);
    ASSERT_EQ(decoded.has_value(), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_TRUE(same_point(*decoded, c.point)) << c.name;
    } else {
      EXPECT_EQ(decoded.error(),
                errors::Error{errors::error::CouldNotDeserializeG1Point{as_vector(c.bytes)}})
          << c.name;
    }
  }
  // The accepted infinity must also be the identity according to blst.
  const blst_p1_affine identity = *deserialize_compressed_g1(infinity);
  EXPECT_TRUE(blst_p1_affine_is_inf(&identity));
}

TEST(G1Point, ErrorRendersEveryInputByte) {
  Bytes48 bytes{};
  bytes[0] = 0xe0;
  // The rendering lists the 48 bytes in decimal, input order: the flag byte 0xe0 as 224, then 47
  // zeros.
  std::string expected = "CouldNotDeserializeG1Point { bytes: [224";
  for (int i = 0; i < 47; ++i) expected += ", 0";
  expected += "] }";
  EXPECT_EQ(lumora::debug_string(deserialize_compressed_g1(bytes).error()), expected);
}

// Lists below and above the parallel threshold take different paths; both
// must keep input order and report the first bad item.
TEST(G1Points, DecodeInOrderAndReportFirstBadItem) {
  // 15 and 16 sit on either side of PARALLEL_DECODE_MIN_POINTS, 100 is well inside the pool path,
  // and 0 and 1 are the empty and single cases.
  for (const size_t n : {0, 1, 5, 15, 16, 100}) {
    const auto points = generator_multiples(n);
    std::vector<Bytes48> encoded;
    for (const auto& p : points) encoded.push_back(compress(p));
    std::vector<Bytes48Ref> refs(encoded.begin(), encoded.end());

    const auto decoded = deserialize_compressed_g1_points(refs);
    ASSERT_TRUE(decoded.has_value()) << n;
    ASSERT_EQ(decoded->size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_TRUE(same_point((*decoded)[i], points[i])) << n;
    // Below five points the two bad positions would be too close; with n = 1 both would be index
    // 0.
    if (n < 5) continue;

    Bytes48 not_in_group = compress_by_hand(off_subgroup_point());
    Bytes48 malformed{};
    // For n = 100 the subgroup failure is at 33 and the malformed point at 99; the error must name
    // the earlier one, even on the pool path where both are decoded.
    const size_t first = n / 3, second = n - 1;
    encoded[first] = not_in_group;
    encoded[second] = malformed;
    refs.assign(encoded.begin(), encoded.end());
    const auto failed = deserialize_compressed_g1_points(refs);
    ASSERT_FALSE(failed.has_value()) << n;
    EXPECT_EQ(failed.error(),
              errors::Error{errors::error::CouldNotDeserializeG1Point{as_vector(not_in_group)}})
        << n;
  }
}

// CELLS_PER_EXT_BLOB cosets of FIELD_ELEMENTS_PER_CELL elements each, cut from one seeded list in
// order.
std::vector<std::vector<blst_fr>> random_cosets(uint64_t seed) {
  const auto scalars = random_scalars(CELLS_PER_EXT_BLOB * FIELD_ELEMENTS_PER_CELL, seed);
  std::vector<std::vector<blst_fr>> cosets(CELLS_PER_EXT_BLOB);
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    cosets[i].assign(scalars.begin() + i * FIELD_ELEMENTS_PER_CELL,
                     scalars.begin() + (i + 1) * FIELD_ELEMENTS_PER_CELL);
  }
  return cosets;
}

// The views point into the heap buffers of `cells`, so the cells must outlive them.
std::vector<CellRef> refs_of(const Cells& cells) {
  std::vector<CellRef> refs;
  for (const Cell& cell : cells) refs.emplace_back(*cell);
  return refs;
}

TEST(Cells, RoundTripThroughBytes) {
  const auto cosets = random_cosets(3);
  const Cells cells = serialize_cells(cosets);
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    for (size_t j = 0; j < FIELD_ELEMENTS_PER_CELL; ++j) {
      const auto expected = serialize_scalar(cosets[i][j]);
      ASSERT_EQ(std::memcmp(cells[i]->data() + 32 * j, expected.data(), 32), 0);
    }
  }
  // The full cell count is above PARALLEL_DECODE_MIN_CELLS and takes the pool path; the empty list
  // below takes the sequential one.
  const auto decoded = deserialize_cells(refs_of(cells));
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->size(), CELLS_PER_EXT_BLOB);
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    ASSERT_EQ((*decoded)[i].size(), FIELD_ELEMENTS_PER_CELL);
    for (size_t j = 0; j < FIELD_ELEMENTS_PER_CELL; ++j) {
      EXPECT_TRUE(fr_eq((*decoded)[i][j], cosets[i][j]));
    }
  }
  // No cells gives an empty list, not an error.
  EXPECT_TRUE(deserialize_cells({})->empty());
}

// Cell 10 fails at element 0, and cell 3 fails at elements 7 (exactly r) and 40 (r + 5). The error
// must be r: the first bad cell in list order wins even though cell 10's bad element comes earlier
// within its cell, and within cell 3 the first bad element wins.
TEST(Cells, ReportFirstBadElementOfFirstBadCell) {
  Cells cells = serialize_cells(random_cosets(4));
  Bytes32 later_in_list;
  later_in_list.fill(0xff);
  std::memcpy(cells[10]->data(), later_in_list.data(), 32);
  std::memcpy(cells[3]->data() + 7 * 32, R.data(), 32);
  const Bytes32 later_in_cell = r_plus(5);
  std::memcpy(cells[3]->data() + 40 * 32, later_in_cell.data(), 32);
  const auto decoded = deserialize_cells(refs_of(cells));
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), errors::Error{errors::error::CouldNotDeserializeScalar{as_vector(R)}});
}

TEST(CellsAndProofs, EncodeProofsInCellOrder) {
  const auto cosets = random_cosets(5);
  auto proofs = generator_multiples(CELLS_PER_EXT_BLOB + 2);  // extra entries are ignored
  proofs[9] = blst_p1_affine{};
  const CellsAndProofs out = serialize_cells_and_proofs(cosets, proofs);
  const Cells cells = serialize_cells(cosets);
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    EXPECT_EQ(*out.cells[i], *cells[i]);
    EXPECT_EQ(out.proofs[i], compress(proofs[i]));
  }
  // Proof 9 was set to infinity, whose compressed form starts with the 0xc0 flag byte.
  EXPECT_EQ(out.proofs[9][0], 0xc0);
}

TEST(CellsDeathTest, BrokenShapesStop) {
  // The serializers run on a thread pool; the threadsafe style re-runs the test binary for each
  // death check instead of forking a process that has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto cosets = random_cosets(6);
  // One proof short: the cells encode, then the proof loop's checked access stops at index 127 of
  // 127.
  const auto proofs = generator_multiples(CELLS_PER_EXT_BLOB - 1);
  EXPECT_DEATH(serialize_cells_and_proofs(cosets, proofs),
               "index out of bounds: the len is 127 but the index is 127");
  // Coset 20 now holds 63 elements, so the shape assertion fires before any encoding.
  cosets[20].pop_back();
  EXPECT_DEATH(serialize_cells(cosets),
               "assertion `left == right` failed: must have exactly 64 scalars to serialize to a "
               "cell\n  left: 63\n right: 64");
  cosets.resize(CELLS_PER_EXT_BLOB - 1);
  // Coset 20 gets 64 elements again, so every shape check passes up to index 127, where the
  // checked access on 127 cosets stops instead.
  cosets[20] = cosets[21];
  EXPECT_DEATH(serialize_cells(cosets), "index out of bounds: the len is 127 but the index is 127");
}

// Each point as lower-case "0x" hex of its 48-byte compressed form.
std::vector<std::string> hex_strings(const std::vector<blst_p1_affine>& points) {
  std::vector<std::string> out;
  for (const auto& p : points) out.push_back(to_hex(compress(p)));
  return out;
}

TEST(HexPoints, DecodeWithoutSubgroupCheck) {
  const blst_p1_affine outside = off_subgroup_point();
  auto points = generator_multiples(40);
  // Point 17 is outside the subgroup, yet the hex reader must return it unchanged, because setup
  // points skip the subgroup test.
  points[17] = outside;
  auto strings = hex_strings(points);
  // Upper-case digits after a lower-case prefix must still parse.
  strings[3] = "0x" + [&] {
    std::string upper = strings[3].substr(2);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }();
  const auto decoded = deserialize_hex_g1_points(strings);
  ASSERT_EQ(decoded.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(same_point(decoded[i], points[i])) << i;

  std::vector<std::string> g2 = {"0x"};
  std::array<uint8_t, 96> g2_bytes;
  blst_p2_affine_compress(g2_bytes.data(), blst_p2_affine_generator());
  g2[0] = to_hex(g2_bytes);
  const auto decoded_g2 = deserialize_hex_g2_points(g2);
  ASSERT_EQ(decoded_g2.size(), 1u);
  EXPECT_TRUE(blst_p2_affine_is_equal(&decoded_g2[0], blst_p2_affine_generator()));
  // An empty list gives an empty result.
  EXPECT_TRUE(deserialize_hex_g1_points({}).empty());
}

TEST(HexPointsDeathTest, MalformedStringsStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string g1 = hex_strings(generator_multiples(1))[0];
  std::array<uint8_t, 96> g2_bytes;
  blst_p2_affine_compress(g2_bytes.data(), blst_p2_affine_generator());
  const std::string g2 = to_hex(g2_bytes);
  // All-zero digits of the right length parse as hex but carry no compression flag, so only
  // decompression fails.
  const std::string no_flag_g1 = "0x" + std::string(96, '0');
  const std::string no_flag_g2 = "0x" + std::string(192, '0');
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case g1_cases[] = {
      {"upper-case prefix", "0X" + g1.substr(2), "expected hex points to be prefixed with `0x`"},
      {"no prefix", g1.substr(2), "expected hex points to be prefixed with `0x`"},
      {"empty", "", "expected hex points to be prefixed with `0x`"},
      {"94 digits", g1.substr(0, 96), "expected 48 bytes for G1 point: \\[151, 241, "},
      {"95 digits", g1.substr(0, 97),
       "trusted setup has malformed g1 points: odd number of digits"},
      {"prefix alone", "0x", "expected 48 bytes for G1 point: \\[\\]\n"},
      {"bad digit", "0xg" + g1.substr(3),
       "trusted setup has malformed g1 points: invalid character 'g' at position 0"},
      {"G2 length", g2, "expected 48 bytes for G1 point"},
      {"does not decompress", no_flag_g1,
       "assertion `left == right` failed: invalid g1 point\n  left: 0\n right: 1"},
  };
  for (const auto& c : g1_cases) {
    // Each bad string sits between good ones, so the failure must come from the middle entry. The
    // messages are regular expressions, hence the escaped brackets.
    const std::vector<std::string> strings = {g1, c.text, g1};
    EXPECT_DEATH(deserialize_hex_g1_points(strings), c.message) << c.name;
  }
  const Case g2_cases[] = {
      {"upper-case prefix", "0X" + g2.substr(2), "expected hex points to be prefixed with `0x`"},
      {"odd digits", g2.substr(0, 193),
       "trusted setup has malformed g2 points: odd number of digits"},
      {"G1 length", g1, "expected 96 bytes for G2 point: \\[151, "},
      {"does not decompress", no_flag_g2,
       "assertion `left == right` failed: invalid g2 point\n  left: 0\n right: 1"},
  };
  for (const auto& c : g2_cases) {
    const std::vector<std::string> strings = {g2, c.text};
    EXPECT_DEATH(deserialize_hex_g2_points(strings), c.message) << c.name;
  }

  // Decoded in parallel, yet the first failure in list order decides.
  auto strings = hex_strings(generator_multiples(64));
  strings[50] = no_flag_g1;
  strings[37] = "0x";
  strings[41] = "1x";
  EXPECT_DEATH(deserialize_hex_g1_points(strings), "expected 48 bytes for G1 point: \\[\\]");
}

}  // namespace
