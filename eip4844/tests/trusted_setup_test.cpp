// Which setup points the single-point prover and verifier keep.

#include "eip4844/trusted_setup.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares the structs byte for byte, which requires both points to be held in the same stored
// representation.
bool same_g1(const blst_p1_affine& a, const blst_p1_affine& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

bool same_g2(const blst_p2_affine& a, const blst_p2_affine& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST(EIP4844TrustedSetup, KeysComeFromTheEmbeddedSetup) {
  const auto setup = lumora_trusted_setup::TrustedSetup::from_embedded_json();
  const auto prover = eip4844::single_open_prover(setup);
  ASSERT_EQ(prover.commit_key.g1s.size(), 4096u);
  // Checks the first, second and last of the 4096 points.
  for (const size_t i : {size_t{0}, size_t{1}, size_t{4095}}) {
    EXPECT_TRUE(same_g1(prover.commit_key.g1s[i], setup.g1_monomial[i])) << i;
  }

  const auto verifier = eip4844::single_open_verifier(setup);
  const auto& key = verifier.verification_key;
  EXPECT_TRUE(same_g1(key.g1_generator, *blst_p1_affine_generator()));
  EXPECT_TRUE(same_g2(key.g2_generator, *blst_p2_affine_generator()));
  // The verifier's tau point must be the setup's second G2 point.
  EXPECT_TRUE(same_g2(key.tau_g2, setup.g2_monomial[1]));
  EXPECT_EQ(verifier.domain.size(), 4096u);
}

TEST(EIP4844TrustedSetupDeathTest, TooFewG2PointsStop) {
  // With the threadsafe style, each death check re-runs the test binary instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  lumora_trusted_setup::TrustedSetup setup;
  setup.g1_monomial.assign(1, *blst_p1_affine_generator());
  setup.g2_monomial.assign(1, *blst_p2_affine_generator());
  // Only one G2 point is given against the two the verifier takes. The expected text is the stop
  // message of the failed prefix check.
  EXPECT_DEATH(eip4844::single_open_verifier(setup),
               "range end index 2 out of range for slice of length 1");
  // An empty G1 list with two G2 points: now the missing first G1 point stops the process.
  setup.g1_monomial.clear();
  setup.g2_monomial.assign(2, *blst_p2_affine_generator());
  EXPECT_DEATH(eip4844::single_open_verifier(setup),
               "range end index 1 out of range for slice of length 0");
}

}  // namespace
