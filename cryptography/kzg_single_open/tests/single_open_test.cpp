/*
 * Tests the single-point KZG prover and verifier against a setup whose secret tau is known, so
 * each proof can be compared with [(p(tau) - y) / (tau - z)]G1 computed directly. prover() and
 * verifier() build one shared instance each on first use. Opening and Batch bundle a random
 * polynomial's commitment, proof and claimed value, so that single and weighted batch verification
 * can be run on correct and altered claims. Further tests pin the error texts, the bit reversal
 * helper and the stop messages for broken inputs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "common/debug_string.hpp"
#include "cryptography/kzg_single_open/prover.hpp"
#include "cryptography/kzg_single_open/reverse_bit_order.hpp"
#include "cryptography/kzg_single_open/verifier.hpp"
#include "testing/known_tau_setup.hpp"

namespace {

using lumora_single_open::Prover;
using lumora_single_open::Verifier;
using lumora_testing::fr_equal;
using lumora_testing::FrRng;
using lumora_testing::known_tau_setup;
using lumora_testing::p1_affine_equal;

// The function-local static is built on the first call and reused by every later test, so the
// prover's copy of the setup points is made only once.
const Prover& prover() {
  static const Prover p(known_tau_setup().g1);
  return p;
}

const Verifier& verifier() {
  static const Verifier v(known_tau_setup().g1, known_tau_setup().g2);
  return v;
}

// Adds one in Fr, so the result always differs from a; the tests use it to make a claim that is
// certainly wrong.
blst_fr fr_plus_one(const blst_fr& a) {
  const blst_fr one = lumora_testing::fr_u64(1);
  blst_fr out;
  blst_fr_add(&out, &a, &one);
  return out;
}

// Matches on the rendered text rather than the variant index, so this also checks that the error
// prints as InvalidProof.
bool is_invalid_proof(const lumora::Result<void, lumora_single_open::SingleOpenVerifierError>& r) {
  return !r.has_value() && lumora::debug_string(r.error()) == "InvalidProof";
}

struct Opening {
  std::vector<blst_fr> poly;
  blst_fr z;
  blst_p1_affine commitment;
  blst_p1_affine proof;
  blst_fr y;
};

// The commitment comes from the setup helper rather than from the prover, so verification checks
// the prover's proof against a separately made commitment.
Opening open_at(FrRng& rng, size_t len, const blst_fr& z) {
  Opening o;
  o.poly = rng.vector(len);
  o.z = z;
  o.commitment = known_tau_setup().commit_by_tau(o.poly);
  std::tie(o.proof, o.y) = prover().compute_kzg_proof(o.poly, o.z);
  return o;
}

// Arguments are evaluated before the call's body runs, so z is drawn before open_at draws the
// coefficients.
Opening open_random(FrRng& rng, size_t len) { return open_at(rng, len, rng.next()); }

// The prover holds its own copy of the 4096 setup points, so its data pointer differs from the
// setup's. The verifier's G2 generator and tau_g2 must equal setup.g2[0] and setup.g2[1] byte for
// byte.
TEST(SingleOpen, KeysAreTheSetupPoints) {
  const auto& setup = known_tau_setup();
  EXPECT_EQ(prover().commit_key.g1s.size(), 4096u);
  EXPECT_NE(prover().commit_key.g1s.data(), setup.g1.data());
  EXPECT_EQ(prover().domain.size(), 4096u);
  EXPECT_EQ(verifier().domain.size(), 4096u);
  const auto& vk = verifier().verification_key;
  EXPECT_TRUE(p1_affine_equal(vk.g1_generator, setup.g1[0]));
  EXPECT_EQ(0, std::memcmp(&vk.g2_generator, &setup.g2[0], sizeof(blst_p2_affine)));
  EXPECT_EQ(0, std::memcmp(&vk.tau_g2, &setup.g2[1], sizeof(blst_p2_affine)));
}

// The proof must be [(p(tau) - p(z)) / (tau - z)]G1, computed here from tau
// directly rather than by division.
TEST(SingleOpen, ProofIsTheQuotientAtTau) {
  struct Case {
    size_t len;
    bool z_is_zero;
  };
  // The cases cover a constant, small degrees, and up to 4097 coefficients, the most the prover
  // accepts, since the quotient has one term fewer and needs only 4096 points. With z = 0, y must
  // equal the constant term.
  const Case cases[] = {{1, false},  {1, true},     {2, false},   {2, true},
                        {17, false}, {4096, false}, {4096, true}, {4097, false}};
  const blst_fr tau = known_tau_setup().tau;
  FrRng rng(1109);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "len " << c.len << " z=0 " << c.z_is_zero);
    const auto poly = rng.vector(c.len);
    const blst_fr z = c.z_is_zero ? blst_fr{} : rng.next();
    const auto [proof, y] = prover().compute_kzg_proof(poly, z);

    EXPECT_TRUE(fr_equal(y, lumora_testing::eval_poly(poly, z)));
    if (c.z_is_zero) {
      EXPECT_TRUE(fr_equal(y, poly[0]));
    }

    // num / den is q(tau) for q = (p - y) / (X - z); den is inverted in place before the
    // multiplication.
    blst_fr num, den;
    const blst_fr p_tau = lumora_testing::eval_poly(poly, tau);
    blst_fr_sub(&num, &p_tau, &y);
    blst_fr_sub(&den, &tau, &z);
    blst_fr_eucl_inverse(&den, &den);
    blst_fr_mul(&num, &num, &den);
    EXPECT_TRUE(p1_affine_equal(proof, lumora_testing::g1_mul_affine(num)));
    // A constant has a zero quotient, so its proof must compare equal to blst_p1_affine{}, the
    // identity point.
    if (c.len == 1) {
      EXPECT_TRUE(p1_affine_equal(proof, blst_p1_affine{}));
    }
  }
}

TEST(SingleOpen, ProofsVerifyAndAlteredClaimsFail) {
  FrRng rng(42);
  for (size_t len : {size_t{1}, size_t{3}, size_t{4096}}) {
    SCOPED_TRACE(len);
    const Opening o = open_random(rng, len);
    EXPECT_TRUE(verifier().verify_kzg_proof(o.commitment, o.z, o.y, o.proof).has_value());

    EXPECT_TRUE(is_invalid_proof(
        verifier().verify_kzg_proof(o.commitment, o.z, fr_plus_one(o.y), o.proof)));
    // A constant opens to the same value everywhere.
    const auto moved_z = verifier().verify_kzg_proof(o.commitment, fr_plus_one(o.z), o.y, o.proof);
    EXPECT_TRUE(len == 1 ? moved_z.has_value() : is_invalid_proof(moved_z));
    const blst_p1_affine other = lumora_testing::g1_mul_affine(rng.next());
    // An unrelated point in place of either the commitment or the proof must be rejected.
    EXPECT_TRUE(is_invalid_proof(verifier().verify_kzg_proof(other, o.z, o.y, o.proof)));
    EXPECT_TRUE(is_invalid_proof(verifier().verify_kzg_proof(o.commitment, o.z, o.y, other)));
  }
  // z = 0 exercises the zero scalar on G2.
  const auto poly = rng.vector(10);
  const auto [proof, y] = prover().compute_kzg_proof(poly, blst_fr{});
  EXPECT_TRUE(verifier()
                  .verify_kzg_proof(known_tau_setup().commit_by_tau(poly), blst_fr{}, y, proof)
                  .has_value());
}

// An identity commitment with an identity proof describes the zero polynomial, so y = 0 verifies
// at every z and y = 1 fails.
TEST(SingleOpen, IdentityCommitmentAndProofOpenToZeroEverywhere) {
  FrRng rng(0);
  const blst_p1_affine identity{};
  for (const blst_fr& z : {blst_fr{}, lumora_testing::fr_u64(1), rng.next()}) {
    EXPECT_TRUE(verifier().verify_kzg_proof(identity, z, blst_fr{}, identity).has_value());
    EXPECT_TRUE(is_invalid_proof(
        verifier().verify_kzg_proof(identity, z, lumora_testing::fr_u64(1), identity)));
  }
}

// r_powers holds 1, r, r^2 and so on, one weight per opening, in the order given to
// verify_kzg_proof_batch.
struct Batch {
  std::vector<blst_p1_affine> commitments, proofs;
  std::vector<blst_fr> zs, ys, r_powers;
};

Batch make_batch(FrRng& rng, size_t n) {
  Batch b;
  const blst_fr r = rng.next();
  blst_fr power = lumora_testing::fr_u64(1);
  for (size_t i = 0; i < n; ++i) {
    // Mix in an identity commitment with its identity proof.
    const Opening o = i == 2 ? Opening{{}, rng.next(), {}, {}, {}} : open_random(rng, 1 + 37 * i);
    b.commitments.push_back(o.commitment);
    b.proofs.push_back(o.proof);
    b.zs.push_back(o.z);
    b.ys.push_back(o.y);
    b.r_powers.push_back(power);
    // power is multiplied only after it is pushed, so the first weight is 1.
    blst_fr_mul(&power, &power, &r);
  }
  return b;
}

lumora::Result<void, lumora_single_open::SingleOpenVerifierError> verify(const Batch& b) {
  return verifier().verify_kzg_proof_batch(b.commitments, b.zs, b.ys, b.proofs, b.r_powers);
}

TEST(SingleOpen, BatchVerification) {
  FrRng rng(77);
  // An empty batch verifies.
  EXPECT_TRUE(verify(Batch{}).has_value());
  for (size_t n : {size_t{1}, size_t{16}}) {
    SCOPED_TRACE(n);
    const Batch good = make_batch(rng, n);
    EXPECT_TRUE(verify(good).has_value());
    // Corrupts the first and the last entry in turn; for n = 1 both are index 0.
    for (size_t bad : {size_t{0}, n - 1}) {
      Batch wrong_y = good;
      wrong_y.ys[bad] = fr_plus_one(wrong_y.ys[bad]);
      EXPECT_TRUE(is_invalid_proof(verify(wrong_y)));
      Batch wrong_proof = good;
      wrong_proof.proofs[bad] = lumora_testing::g1_mul_affine(rng.next());
      EXPECT_TRUE(is_invalid_proof(verify(wrong_proof)));
    }
  }
  // Two wrong proofs at one z whose errors cancel in the plain sum are still
  // caught once each is weighted by its own power of r.
  const blst_fr z = rng.next();
  const Opening a = open_at(rng, 30, z), b = open_at(rng, 40, z);
  const blst_fr r = rng.next();
  blst_p1 delta = lumora_testing::g1_mul(rng.next());
  blst_p1 pa, pb;
  blst_p1_from_affine(&pa, &a.proof);
  blst_p1_add_or_double(&pa, &pa, &delta);
  // Passing true makes blst_p1_cneg negate delta in place, so pa = a.proof + delta and pb =
  // b.proof - delta.
  blst_p1_cneg(&delta, true);
  blst_p1_from_affine(&pb, &b.proof);
  blst_p1_add_or_double(&pb, &pb, &delta);
  Batch cancel{
      {a.commitment, b.commitment}, {}, {z, z}, {a.y, b.y}, {lumora_testing::fr_u64(1), r}};
  cancel.proofs.resize(2);
  blst_p1_to_affine(&cancel.proofs[0], &pa);
  blst_p1_to_affine(&cancel.proofs[1], &pb);
  // Weighted by 1 and r, the two errors leave (1 - r) times delta rather than cancelling, so the
  // batch is rejected.
  EXPECT_TRUE(is_invalid_proof(verify(cancel)));
  // With both weights set to 1, the errors delta and -delta cancel exactly.
  cancel.r_powers[1] = lumora_testing::fr_u64(1);
  EXPECT_TRUE(verify(cancel).has_value());  // the equal weights would not catch it
}

// For a single opening with weight 1, the batch check must accept exactly when the single check
// does, both for the true y and for y + 1.
TEST(SingleOpen, BatchOfOneWithUnitWeightIsTheSingleCheck) {
  FrRng rng(8);
  const Opening o = open_random(rng, 50);
  const std::vector<blst_fr> one{lumora_testing::fr_u64(1)};
  for (const blst_fr& y : {o.y, fr_plus_one(o.y)}) {
    const auto single = verifier().verify_kzg_proof(o.commitment, o.z, y, o.proof);
    // The {pointer, 1} pairs make one-element spans over the opening's fields, so no vectors need
    // to be built.
    const auto batch = verifier().verify_kzg_proof_batch({&o.commitment, 1}, {&o.z, 1}, {&y, 1},
                                                         {&o.proof, 1}, one);
    EXPECT_EQ(single.has_value(), batch.has_value());
  }
}

// Pins the exact debug_string output: the bare name for InvalidProof, and the name with its fields
// in braces for the length error.
TEST(SingleOpen, ErrorText) {
  namespace e = lumora_single_open::single_open_verifier_error;
  using lumora_single_open::SingleOpenVerifierError;
  EXPECT_EQ(lumora::debug_string(SingleOpenVerifierError{e::InvalidProof{}}), "InvalidProof");
  EXPECT_EQ(lumora::debug_string(
                SingleOpenVerifierError{e::BatchVerificationInputsMustHaveSameLength{3, 2, 1}}),
            "BatchVerificationInputsMustHaveSameLength { blobs_len: 3, commitments_len: 2, "
            "proofs_len: 1 }");
}

TEST(SingleOpen, ReverseBitOrder) {
  std::vector<int> empty;
  lumora_single_open::reverse_bit_order(empty);
  EXPECT_TRUE(empty.empty());
  std::vector<int> one{9};
  lumora_single_open::reverse_bit_order(one);
  EXPECT_EQ(one, std::vector<int>{9});
  // Position i receives the element whose index is i with its three bits reversed; for example,
  // position 1 (001) holds 4 (100).
  std::vector<int> eight{0, 1, 2, 3, 4, 5, 6, 7};
  lumora_single_open::reverse_bit_order(eight);
  EXPECT_EQ(eight, (std::vector<int>{0, 4, 2, 6, 1, 5, 3, 7}));
  std::vector<int> big(4096);
  std::iota(big.begin(), big.end(), 0);
  auto twice = big;
  lumora_single_open::reverse_bit_order(twice);
  // In 4096 = 2^12 elements, index 1 reversed over 12 bits is 2048. The permutation undoes itself,
  // so applying it a second time restores the original order.
  EXPECT_EQ(twice[1], 2048);
  lumora_single_open::reverse_bit_order(twice);
  EXPECT_EQ(twice, big);
}

TEST(SingleOpenDeathTest, BrokenInvariantsStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 6 is not a power of two; the assertion reports 6 against bit_floor(6) = 4.
  std::vector<int> six(6);
  EXPECT_DEATH(lumora_single_open::reverse_bit_order(six),
               "assertion `left == right` failed\n  left: 6\n right: 4");
  // An empty polynomial leaves the quotient empty, so the prover stops.
  EXPECT_DEATH(prover().compute_kzg_proof({}, blst_fr{}), "!quotient.is_empty\\(\\)");
  // 4098 coefficients need a quotient of 4097 terms, one more than the 4096 setup points.
  EXPECT_DEATH(prover().compute_kzg_proof(std::vector<blst_fr>(4098), blst_fr{}),
               "range end index 4097 out of range for slice of length 4096");

  const std::vector<blst_fr> two(2), one(1);
  const std::vector<blst_p1_affine> points(2);
  // r_powers has one entry for two openings; the mismatch stops the process instead of returning
  // an error value.
  EXPECT_DEATH((void)verifier().verify_kzg_proof_batch(points, two, two, points, one),
               "assertion failed: commitments.len\\(\\) == zs.len\\(\\)");

  const auto& setup = known_tau_setup();
  // With only one G2 point there is nothing at index 1 to read as tau_g2, so construction stops.
  EXPECT_DEATH(Verifier(setup.g1, std::span(setup.g2).first(1)),
               "index out of bounds: the len is 1 but the index is 1");
}

}  // namespace
