/*
 * Checks two helpers from cosets.hpp. reverse_bit_order permutes a power-of-two-length vector into
 * bit-reversed positions, undoes itself when applied twice, and aborts on other lengths.
 * recover_evaluations_in_domain_order takes cell indices with their cells and, on success, returns
 * a pair: the block position of each cell and the 8192 evaluations in natural order. Test cells
 * come from cells_of, so each recovery is checked against the vector its cells were cut from.
 */
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"

#include <blst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "testing/known_tau_setup.hpp"

namespace lumora_multi_open {
namespace {

using lumora_testing::fr_equal;
using lumora_testing::FrRng;

// With n = 8, index 1 = 0b001 reverses to 0b100 = 4 and index 3 = 0b011 to 0b110 = 6, which gives
// 0,4,2,6,1,5,3,7.
TEST(ReverseBitOrderTest, PermutesIntoBitReversedOrder) {
  std::vector<int> values = {0, 1, 2, 3, 4, 5, 6, 7};
  reverse_bit_order(values);
  EXPECT_EQ(values, (std::vector<int>{0, 4, 2, 6, 1, 5, 3, 7}));

  std::vector<int> one = {42};
  reverse_bit_order(one);
  EXPECT_EQ(one, std::vector<int>{42});

  std::vector<uint64_t> big(8192);
  std::iota(big.begin(), big.end(), 0);
  reverse_bit_order(big);
  // 8192 = 2^13, so index 1 reverses over 13 bits to 4096 and index 2 to 2048, while 8191 (all
  // ones) stays put; a second pass restores the sorted order.
  EXPECT_EQ(big[1], 4096u);
  EXPECT_EQ(big[2], 2048u);
  EXPECT_EQ(big[8191], 8191u);
  reverse_bit_order(big);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
}

TEST(ReverseBitOrderDeathTest, LengthMustBeAPowerOfTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<int> empty;
  // Zero is not a power of two, so the empty vector aborts just as length 6 does.
  EXPECT_DEATH(reverse_bit_order(empty), "n must be a power of two");
  std::vector<int> six(6);
  EXPECT_DEATH(reverse_bit_order(six), "n must be a power of two");
}

// The 128 cells of a random natural-order evaluation vector.
std::vector<std::vector<blst_fr>> cells_of(std::vector<blst_fr> natural) {
  // After the bit reversal, cell k is the contiguous slice from 64k to 64k+63 of the reordered
  // vector.
  reverse_bit_order(natural);
  std::vector<std::vector<blst_fr>> cells;
  for (size_t k = 0; k < 128; ++k) {
    cells.emplace_back(natural.begin() + 64 * k, natural.begin() + 64 * (k + 1));
  }
  return cells;
}

TEST(RecoverEvaluationsTest, AllCellsInAnyOrderGiveTheNaturalEvaluations) {
  FrRng rng(5);
  const std::vector<blst_fr> natural = rng.vector(8192);
  const auto cells = cells_of(natural);

  std::vector<uint64_t> order(128);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng.engine());
  std::vector<std::vector<blst_fr>> shuffled;
  for (uint64_t k : order) shuffled.push_back(cells[k]);

  const auto result = recover_evaluations_in_domain_order(order, shuffled);
  ASSERT_TRUE(result.has_value());
  const auto& [blocks, values] = *result;
  ASSERT_EQ(values.size(), 8192u);
  for (size_t j = 0; j < 8192; ++j) ASSERT_TRUE(fr_equal(values[j], natural[j])) << j;
  for (size_t i = 0; i < order.size(); ++i) {
    // Cell k covers the natural positions congruent to its block mod 128.
    EXPECT_TRUE(fr_equal(values[blocks[i]], shuffled[i][0])) << i;
    EXPECT_TRUE(fr_equal(values[blocks[i] + 128], shuffled[i][32])) << i;  // rev_6(32) = 1
  }
}

TEST(RecoverEvaluationsTest, BlockIndicesAndMissingCells) {
  FrRng rng(6);
  const std::vector<blst_fr> natural = rng.vector(8192);
  const auto cells = cells_of(natural);

  const std::vector<uint64_t> indices = {1, 127, 0, 2};
  std::vector<std::vector<blst_fr>> given;
  for (uint64_t k : indices) given.push_back(cells[k]);
  const auto result = recover_evaluations_in_domain_order(indices, given);
  ASSERT_TRUE(result.has_value());
  // Block positions are the 7-bit reversals of the cell indices: 1 gives 64, 127 stays 127, 0
  // stays 0 and 2 gives 32.
  EXPECT_EQ(result->first, (std::vector<uint64_t>{64, 127, 0, 32}));

  const std::vector<uint64_t> covered = {64, 127, 0, 32};
  for (size_t j = 0; j < 8192; ++j) {
    const bool present = std::find(covered.begin(), covered.end(), j % 128) != covered.end();
    // Positions whose residue mod 128 is not a covered block stay the zero field element.
    ASSERT_TRUE(fr_equal(result->second[j], present ? natural[j] : blst_fr{})) << j;
  }
}

TEST(RecoverEvaluationsTest, InvalidInputsGiveNothing) {
  FrRng rng(8);
  const auto cell = [&](size_t n) { return rng.vector(n); };
  struct Case {
    const char* name;
    std::vector<uint64_t> indices;
    std::vector<std::vector<blst_fr>> cells;
  };
  // Each case fails a different check: no cells at all, cell index 128 one past the last of 128
  // cells, and a 63-value cell beside a 64-value one.
  const std::vector<Case> cases = {
      {"no cells", {}, {}},
      {"index past the domain", {3, 128}, {cell(64), cell(64)}},
      {"mixed cell sizes", {0, 1}, {cell(64), cell(63)}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(recover_evaluations_in_domain_order(c.indices, c.cells).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace lumora_multi_open
