#include "cryptography/bls12_381/batch_addition.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cryptography/bls12_381/batch_inversion.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/tests/test_support.hpp"

namespace lumora_bls12_381 {
namespace {

using testing::g1_affine_times;
using testing::p1_affine_neg;
using testing::same_point;

using Lists = std::vector<std::vector<blst_p1_affine>>;

std::vector<blst_p1> one_by_one(const Lists& lists) {
  std::vector<blst_p1> sums(lists.size());
  for (size_t k = 0; k < lists.size(); ++k) {
    for (const auto& p : lists[k]) blst_p1_add_or_double_affine(&sums[k], &sums[k], &p);
  }
  return sums;
}

// Lists of the given lengths filled with distinct multiples of G.
Lists lists_of(std::initializer_list<size_t> lengths, uint64_t seed) {
  Lists lists;
  uint64_t k = seed;
  for (size_t len : lengths) {
    std::vector<blst_p1_affine> list;
    for (size_t i = 0; i < len; ++i) list.push_back(g1_affine_times(k++ * 7919 + 1));
    lists.push_back(std::move(list));
  }
  return lists;
}

Lists repeated(size_t count, size_t length, uint64_t seed) {
  Lists lists;
  for (size_t i = 0; i < count; ++i) {
    auto one = lists_of({length}, seed + i * length);
    lists.push_back(std::move(one[0]));
  }
  return lists;
}

TEST(MultiBatchAddition, SumsEveryList) {
  const blst_p1_affine p = g1_affine_times(5);
  const blst_p1_affine q = g1_affine_times(9);

  // 17 lists of 2 are one pass (17 pairs); 16 lists of 2 stay below the
  // threshold and are added point by point.
  Lists pass = repeated(17, 2, 1);
  Lists no_pass = repeated(16, 2, 1);
  // An odd list beside more than 16 pairs: its last point goes to the
  // running sum before the pass.
  Lists odd = repeated(17, 2, 100);
  odd.push_back(lists_of({3}, 500)[0]);
  // Equal points paired in a pass are doubled.
  Lists doubling(17, std::vector<blst_p1_affine>{p, p});
  doubling.push_back({q, q, q, q});
  Lists uneven = lists_of({0, 1, 64, 33, 2, 7, 0, 128}, 1000);

  struct Case {
    const char* name;
    Lists lists;
  };
  // clang-format off
  const Case cases[] = {
      {"no lists", {}},
      {"empty list", {{}}},
      {"one point", {{p}}},
      {"17 lists of 2", pass},
      {"16 lists of 2", no_pass},
      {"odd list in a pass", odd},
      {"doubling", doubling},
      {"uneven lengths", uneven},
  };
  // clang-format on
  for (const Case& c : cases) {
    const auto expected = one_by_one(c.lists);
    const auto sums = multi_batch_addition(c.lists);
    ASSERT_EQ(sums.size(), expected.size()) << c.name;
    for (size_t k = 0; k < sums.size(); ++k) {
      EXPECT_TRUE(same_point(sums[k], expected[k])) << c.name << " list " << k;
    }
  }
  // The doubled sums are 34P, not 0 or P.
  const auto sums = multi_batch_addition(doubling);
  blst_p1 all{};
  for (size_t k = 0; k < 17; ++k) blst_p1_add_or_double(&all, &all, &sums[k]);
  EXPECT_TRUE(same_point(all, testing::g1_times(5 * 34)));
}

TEST(MultiBatchAddition, IdentitiesAndOppositePointsInAPass) {
  // Neither can have an affine sum; both must still give the right total
  // rather than stop the process.
  const blst_p1_affine id{};
  Lists lists = repeated(20, 4, 1);
  lists[0][1] = id;  // identity next to a point
  lists[1][0] = id;  // two identities paired
  lists[1][1] = id;
  lists[2][1] = p1_affine_neg(lists[2][0]);  // P + (-P) in the first pass
  lists[4][2] = p1_affine_neg(lists[4][0]);  // (a + b) + (-a - b) in the second pass
  lists[4][3] = p1_affine_neg(lists[4][1]);
  const auto expected = one_by_one(lists);
  const auto sums = multi_batch_addition(lists);
  ASSERT_EQ(sums.size(), expected.size());
  for (size_t k = 0; k < sums.size(); ++k) {
    EXPECT_TRUE(same_point(sums[k], expected[k])) << "list " << k;
  }
  EXPECT_TRUE(blst_p1_is_inf(&sums[4]));
}

// --- batch_inverse ---

TEST(BatchInverse, InvertsEveryValue) {
  for (size_t n : {0, 1, 3, 50}) {
    std::vector<blst_fr> values;
    for (size_t i = 0; i < n; ++i) values.push_back(fr_from_u64(3 * i + 2));
    std::vector<blst_fr> inverted = values;
    batch_inverse(std::span<blst_fr>(inverted));
    for (size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(fr_eq(fr_mul(values[i], inverted[i]), fr_one())) << n << " " << i;
    }
  }
  std::vector<blst_fp> fp(5);
  for (size_t i = 0; i < fp.size(); ++i) {
    const uint64_t limbs[6] = {i + 7, i, 0, 0, 0, 1};
    blst_fp_from_uint64(&fp[i], limbs);
  }
  std::vector<blst_fp> fp_inv = fp;
  std::vector<blst_fp> scratch;
  batch_inverse(std::span<blst_fp>(fp_inv), scratch);
  for (size_t i = 0; i < fp.size(); ++i) {
    blst_fp product;
    blst_fp_mul(&product, &fp[i], &fp_inv[i]);
    const blst_fp one = FieldOps<blst_fp>::one();
    EXPECT_EQ(std::memcmp(&product, &one, sizeof(blst_fp)), 0) << i;
  }
}

TEST(BatchInverseDeathTest, ZeroStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<blst_fr> values = {fr_from_u64(2), fr_zero(), fr_from_u64(3)};
  EXPECT_DEATH(batch_inverse(std::span<blst_fr>(values)),
               "assertion `left == right` failed: guaranteed to be non-zero since we filtered "
               "out zero field elements\n  left: 0\n right: 1");
}

}  // namespace
}  // namespace lumora_bls12_381
