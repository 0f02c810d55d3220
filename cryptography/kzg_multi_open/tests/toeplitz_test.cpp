/*
 * Checks BatchToeplitzMatrixVecMul against a plain reference built from seeded random inputs.
 * direct_sum computes each output row with one scalar multiplication per matrix entry. The batch
 * result must match it row by row under both windowed precomputation and no precomputation.
 * Further tests pin the layout of the circulant column that from_toeplitz produces, the 1x1 case
 * as a plain scalar multiplication, and the exact stop messages for malformed inputs.
 */
#include <blst.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/kzg_multi_open/fk20/batch_toeplitz.hpp"
#include "testing/known_tau_setup.hpp"

namespace lumora_multi_open {
namespace {

using lumora_bls12_381::p1_mult;
using lumora_testing::FrRng;

// Each point is the G1 generator times a fresh random scalar, so the points depend only on the rng
// state; n is not checked here, so lengths the batch constructor rejects can also be built.
std::vector<blst_p1_affine> random_points(FrRng& rng, size_t n) {
  std::vector<blst_p1_affine> points(n);
  for (auto& p : points) p = lumora_testing::g1_mul_affine(rng.next());
  return points;
}

// row holds the entries on and above the diagonal and col those on and below. col[0] is
// overwritten with row[0] because ToeplitzMatrix stops unless they agree. With upper_triangular,
// every entry below the diagonal is zero.
ToeplitzMatrix random_matrix(FrRng& rng, size_t m, bool upper_triangular) {
  std::vector<blst_fr> row = rng.vector(m);
  std::vector<blst_fr> col = upper_triangular ? std::vector<blst_fr>(m, blst_fr{}) : rng.vector(m);
  col[0] = row[0];
  return ToeplitzMatrix(std::move(row), std::move(col));
}

// Entry (a, b) depends only on b - a. For example, with m = 4, entry(t, 1, 3) reads row[2] and
// entry(t, 3, 1) reads col[2]; the diagonal reads row[0], which equals col[0].
blst_fr entry(const ToeplitzMatrix& t, size_t a, size_t b) {
  return b >= a ? t.row[b - a] : t.col[a - b];
}

// y[a] = sum_i sum_b T_i[a][b] * x_i[b], one scalar multiplication per entry.
std::vector<blst_p1> direct_sum(const std::vector<ToeplitzMatrix>& matrices,
                                const std::vector<std::vector<blst_p1_affine>>& vectors) {
  // m is taken from the first vector, so every vector and matrix is assumed to be m long; an empty
  // vectors list is not handled here.
  const size_t m = vectors[0].size();
  // In blst the all-zero projective point is the identity, so each row's sum starts from the
  // neutral element.
  std::vector<blst_p1> y(m, blst_p1{});
  for (size_t i = 0; i < matrices.size(); ++i) {
    for (size_t a = 0; a < m; ++a) {
      for (size_t b = 0; b < m; ++b) {
        const blst_p1 term =
            p1_mult(lumora_bls12_381::p1_from_affine(vectors[i][b]), entry(matrices[i], a, b));
        // blst_p1_add_or_double also handles the case where y[a] and term are the same point,
        // which an add-only formula would not.
        blst_p1_add_or_double(&y[a], &y[a], &term);
      }
    }
  }
  return y;
}

// One shape: k matrices and k vectors of length m, whether the matrices are zero below the
// diagonal, and whether one identity point is written into each vector.
struct ProductCase {
  std::string name;
  size_t k;
  size_t m;
  bool upper_triangular;
  bool identity_points;
};

class ToeplitzProductTest : public ::testing::TestWithParam<ProductCase> {};

TEST_P(ToeplitzProductTest, MatchesDirectMatrixVectorSums) {
  const ProductCase& c = GetParam();
  // Seeding with k * 100 + m gives each shape its own reproducible inputs; for example, k1_m4 uses
  // seed 104.
  FrRng rng(c.k * 100 + c.m);
  std::vector<std::vector<blst_p1_affine>> vectors(c.k);
  for (size_t i = 0; i < c.k; ++i) {
    vectors[i] = random_points(rng, c.m);
    // The FK20 setup vectors end in identity padding.
    if (c.identity_points) vectors[i][(i * 3) % c.m] = blst_p1_affine{};
  }
  std::vector<ToeplitzMatrix> matrices;
  for (size_t i = 0; i < c.k; ++i) matrices.push_back(random_matrix(rng, c.m, c.upper_triangular));
  // expected is computed once and shared by both precompute modes in the loop below.
  const std::vector<blst_p1> expected = direct_sum(matrices, vectors);

  // Both modes must give identical sums; the failure message prints mode.kind as an integer to
  // tell the modes apart.
  for (const PrecomputeMode mode : {PrecomputeMode::window(8), PrecomputeMode::no_precompute()}) {
    // Construction takes only the vectors and the mode; the matrices arrive later, in
    // sum_matrix_vector_mul.
    const BatchToeplitzMatrixVecMul batch(vectors, mode);
    EXPECT_EQ(batch.num_vectors, c.k);
    EXPECT_EQ(batch.vector_len, c.m);
    const std::vector<blst_p1> y = batch.sum_matrix_vector_mul(matrices);
    ASSERT_EQ(y.size(), c.m);
    for (size_t a = 0; a < c.m; ++a) {
      // blst_p1_is_equal compares the group elements the projective points represent, so different
      // coordinate forms of the same sum still match.
      EXPECT_TRUE(blst_p1_is_equal(&y[a], &expected[a]))
          << "row " << a << " mode " << static_cast<int>(mode.kind);
    }
  }
}

// The lambda turns each case's name into the test name suffix. Every m is a power of two, as the
// constructor requires.
INSTANTIATE_TEST_SUITE_P(Shapes, ToeplitzProductTest,
                         ::testing::Values(ProductCase{"k1_m1", 1, 1, false, false},
                                           ProductCase{"k1_m4", 1, 4, false, false},
                                           ProductCase{"k3_m8_identity_points", 3, 8, false, true},
                                           ProductCase{"k4_m8_upper_triangular", 4, 8, true, true},
                                           ProductCase{"k2_m16", 2, 16, false, false}),
                         [](const auto& product) { return product.param.name; });

// For a 1x1 matrix [r], the circulant column is (r, r), and the product with [p] must equal r * p.
TEST(ToeplitzProductTest, OneByOneIsScalarMultiplication) {
  FrRng rng(7);
  const blst_fr r = rng.next();
  const blst_p1_affine p = lumora_testing::g1_mul_affine(rng.next());
  const CirculantMatrix circulant = CirculantMatrix::from_toeplitz(ToeplitzMatrix({r}, {r}));
  ASSERT_EQ(circulant.first_column.size(), 2u);
  EXPECT_TRUE(lumora_testing::fr_equal(circulant.first_column[0], r));
  EXPECT_TRUE(lumora_testing::fr_equal(circulant.first_column[1], r));

  const std::vector<std::vector<blst_p1_affine>> vectors = {{p}};
  const BatchToeplitzMatrixVecMul batch(vectors, PrecomputeMode::window(8));
  std::vector<ToeplitzMatrix> matrices;
  matrices.emplace_back(std::vector<blst_fr>{r}, std::vector<blst_fr>{r});
  const std::vector<blst_p1> y = batch.sum_matrix_vector_mul(std::move(matrices));
  const blst_p1 expected = p1_mult(lumora_bls12_381::p1_from_affine(p), r);
  ASSERT_EQ(y.size(), 1u);
  EXPECT_TRUE(blst_p1_is_equal(&y[0], &expected));
}

// Pins the order in which from_toeplitz lays out the first column of the 2m-sized circulant.
TEST(ToeplitzProductTest, CirculantEmbeddingLayout) {
  FrRng rng(3);
  std::vector<blst_fr> row = rng.vector(4);
  std::vector<blst_fr> col = rng.vector(4);
  col[0] = row[0];
  // For m = 4 the column is col, then row[0], then row read backwards from its last entry: (c0,
  // c1, c2, c3, r0, r3, r2, r1).
  const std::vector<blst_fr> expected = {col[0], col[1], col[2], col[3],
                                         row[0], row[3], row[2], row[1]};
  const CirculantMatrix circulant = CirculantMatrix::from_toeplitz(ToeplitzMatrix(row, col));
  ASSERT_EQ(circulant.first_column.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(lumora_testing::fr_equal(circulant.first_column[i], expected[i])) << i;
  }
}

// EXPECT_DEATH matches the child's stderr against a regular expression, which is why the brackets
// in the last pattern are escaped.
TEST(ToeplitzProductDeathTest, BrokenInvariantsStop) {
  // With the threadsafe style, each death check re-executes the test binary instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FrRng rng(11);
  const auto points = [&](size_t n) { return random_points(rng, n); };
  const auto matrices = [&](size_t count) {
    std::vector<ToeplitzMatrix> out;
    for (size_t i = 0; i < count; ++i) out.push_back(random_matrix(rng, 4, false));
    return out;
  };
  const std::vector<std::vector<blst_p1_affine>> vectors = {points(4), points(4)};
  // This batch holds two vectors of length 4, so one matrix and three matrices both fail the count
  // check.
  const BatchToeplitzMatrixVecMul batch(vectors, PrecomputeMode::no_precompute());

  // This check also pins the left and right lines that report the two counts.
  EXPECT_DEATH(batch.sum_matrix_vector_mul(matrices(1)),
               "expected the number of matrices to be the same as the number of vectors\n"
               "  left: 1\n right: 2");
  EXPECT_DEATH(batch.sum_matrix_vector_mul(matrices(3)),
               "expected the number of matrices to be the same as the number of vectors");
  using Vectors = std::vector<std::vector<blst_p1_affine>>;
  // Length 3 is not a power of two.
  EXPECT_DEATH(BatchToeplitzMatrixVecMul(Vectors{points(3)}, PrecomputeMode::no_precompute()),
               "expected the size of the vector to be a power of two");
  EXPECT_DEATH(
      BatchToeplitzMatrixVecMul(Vectors{points(4), points(3)}, PrecomputeMode::no_precompute()),
      "expected all vectors to be the same length");
  // An empty vector list stops with an out-of-bounds index message rather than a length message.
  EXPECT_DEATH(BatchToeplitzMatrixVecMul(Vectors{}, PrecomputeMode::no_precompute()),
               "index out of bounds");
  // Here row[0] = 1 and col[0] = 2 disagree.
  EXPECT_DEATH(ToeplitzMatrix({lumora_testing::fr_u64(1)}, {lumora_testing::fr_u64(2)}),
               "Toeplitz matrix must satisfy row\\[0\\] == col\\[0\\]");
}

}  // namespace
}  // namespace lumora_multi_open
