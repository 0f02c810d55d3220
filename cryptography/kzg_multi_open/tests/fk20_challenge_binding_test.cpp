// The cell-batch challenge must bind every input. A challenge that left one
// out would let a forger change that input in one opening and cancel the
// change in another opening of the same cell, weighted for that weaker
// challenge; random changes almost never cancel, so only such a forgery
// shows the fault. Each forgery here passes the folded check under the
// weaker challenge and must fail the verifier.

#include <blst.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/hash_to_scalar.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/bls12_381/pairings.hpp"
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"
#include "cryptography/kzg_multi_open/fk20/verifier.hpp"
#include "testing/known_tau_fk20.hpp"
#include "testing/known_tau_setup.hpp"

namespace lumora_multi_open {
namespace {

using lumora_bls12_381::fr_add;
using lumora_bls12_381::fr_mul;
using lumora_bls12_381::fr_one;
using lumora_bls12_381::p1_from_affine;
using lumora_bls12_381::p1_mult;
using lumora_bls12_381::p1_to_affine;
using lumora_testing::fr_equal;
using lumora_testing::FrRng;

const FK20Verifier& verifier() { return lumora_testing::known_tau_fk20_verifier(); }

constexpr uint64_t CELL = 77;

uint64_t reverse_bits(uint64_t x, unsigned bits) {
  uint64_t r = 0;
  for (unsigned b = 0; b < bits; ++b, x >>= 1) r = (r << 1) | (x & 1);
  return r;
}

// A random polynomial of the full degree opened on coset k without the
// prover: the values by evaluation, the proof [q(tau)] of the quotient by
// X^64 - h_k^64 by long division.
struct Row {
  std::vector<blst_fr> coeffs;
  blst_p1_affine commitment;

  explicit Row(uint64_t seed) : coeffs(FrRng(seed).vector(4096)) {
    commitment = lumora_testing::known_tau_setup().commit_by_tau(coeffs);
  }
  std::vector<blst_fr> cell(uint64_t k) const {
    // Entry t sits at h_k mu^rev(t).
    std::vector<blst_fr> values(64);
    for (uint64_t t = 0; t < 64; ++t) {
      const blst_fr point =
          fr_mul(verifier().coset_shifts[k], verifier().coset_domain.roots[reverse_bits(t, 6)]);
      values[t] = lumora_testing::eval_poly(coeffs, point);
    }
    return values;
  }
  blst_p1_affine proof(uint64_t k) const {
    const blst_fr c = verifier().coset_shifts_pow_coset_size[k];
    std::vector<blst_fr> rest = coeffs;
    std::vector<blst_fr> quotient(rest.size() - 64);
    for (size_t j = rest.size(); j-- > 64;) {
      quotient[j - 64] = rest[j];
      rest[j - 64] = fr_add(rest[j - 64], fr_mul(c, rest[j]));
    }
    return lumora_testing::known_tau_setup().commit_by_tau(quotient);
  }
};

struct Batch {
  std::vector<blst_p1_affine> commitments;
  std::vector<uint64_t> commitment_indices;
  std::vector<uint64_t> cell_indices;
  std::vector<std::vector<blst_fr>> cosets;
  std::vector<blst_p1_affine> proofs;

  lumora::Result<void, FK20VerifierError> verify() const {
    return verifier().verify_multi_opening(commitments, commitment_indices, cell_indices, cosets,
                                           proofs);
  }
};

// Opening 0 is row 0 on CELL, opening 1 is row 1 on the same cell, so that
// a change of either opening's proof or values can cancel the other's.
Batch two_rows_on_one_cell() {
  const Row rows[] = {Row(11), Row(12)};
  Batch batch;
  for (uint64_t i = 0; i < 2; ++i) {
    batch.commitments.push_back(rows[i].commitment);
    batch.commitment_indices.push_back(i);
    batch.cell_indices.push_back(CELL);
    batch.cosets.push_back(rows[i].cell(CELL));
    batch.proofs.push_back(rows[i].proof(CELL));
  }
  return batch;
}

enum class Omit { Nothing, Commitments, Cells, Proofs };

// The challenge transcript written from its byte layout, with the bytes of
// one kind of input left out.
std::vector<uint8_t> transcript(const Batch& b, Omit omit) {
  std::vector<uint8_t> out;
  const auto u64 = [&](uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  const auto point = [&](const blst_p1_affine& p) {
    uint8_t compressed[48];
    blst_p1_affine_compress(compressed, &p);
    out.insert(out.end(), compressed, compressed + 48);
  };
  for (const char c : std::string("RCKZGCBATCH__V1_")) out.push_back(static_cast<uint8_t>(c));
  u64(4096);
  u64(64);
  u64(b.commitments.size());
  u64(b.proofs.size());
  if (omit != Omit::Commitments) {
    for (const blst_p1_affine& c : b.commitments) point(c);
  }
  for (size_t i = 0; i < b.proofs.size(); ++i) {
    u64(b.commitment_indices[i]);
    u64(b.cell_indices[i]);
    if (omit != Omit::Cells) {
      for (const blst_fr& value : b.cosets[i]) {
        const auto be = lumora_bls12_381::fr_to_be_bytes(value);
        out.insert(out.end(), be.begin(), be.end());
      }
    }
    if (omit != Omit::Proofs) point(b.proofs[i]);
  }
  return out;
}

blst_fr challenge(const Batch& b, Omit omit) {
  const std::vector<uint8_t> bytes = transcript(b, omit);
  std::array<uint8_t, 32> digest;
  SHA256(bytes.data(), bytes.size(), digest.data());
  return lumora_bls12_381::reduce_bytes_to_scalar_bias(digest);
}

// The verifier's equation folded with the powers of a challenge r of our choosing:
//   e(sum r^i pi_i, [tau^64]G2) * e(sum r^i (C_i - [I_i(tau)] + h_i^64 pi_i), -G2) == 1,
// I_i the polynomial through cell i on its coset.
bool folded_check(const Batch& b, const blst_fr& r) {
  const FK20Verifier& v = verifier();
  const size_t n = b.proofs.size();
  std::vector<blst_fr> r_powers(n);
  std::vector<blst_fr> weighted_r_powers(n);
  std::vector<blst_fr> weights(b.commitments.size(), blst_fr{});
  std::vector<blst_fr> interpolation(64, blst_fr{});
  blst_fr power = fr_one();
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = b.cell_indices[i];
    r_powers[i] = power;
    weighted_r_powers[i] = fr_mul(power, v.coset_shifts_pow_coset_size[k]);
    blst_fr& weight = weights[b.commitment_indices[i]];
    weight = fr_add(weight, power);
    // q through the values at mu^j, then I_i(X) = q(X / h_k).
    std::vector<blst_fr> values = b.cosets[i];
    reverse_bit_order(values);
    const std::vector<blst_fr> q = v.coset_domain.ifft_scalars(std::move(values));
    blst_fr scale = power;
    for (size_t j = 0; j < 64; ++j) {
      interpolation[j] = fr_add(interpolation[j], fr_mul(q[j], scale));
      scale = fr_mul(scale, v.coset_shifts_and_inverses[k].second);
    }
    power = fr_mul(power, r);
  }
  using lumora_bls12_381::lincomb::g1_lincomb;
  const blst_p1 lhs = g1_lincomb(b.proofs, r_powers).value();
  blst_p1 rhs = g1_lincomb(b.commitments, weights).value();
  const blst_p1 shifted_proofs = g1_lincomb(b.proofs, weighted_r_powers).value();
  blst_p1 interpolated = v.verification_key.commit(interpolation);
  blst_p1_cneg(&interpolated, true);
  blst_p1_add_or_double(&rhs, &rhs, &shifted_proofs);
  blst_p1_add_or_double(&rhs, &rhs, &interpolated);
  return lumora_bls12_381::multi_pairings(p1_to_affine(lhs), v.tau_pow_coset_size_g2,
                                          p1_to_affine(rhs), v.neg_g2_generator);
}

blst_p1_affine plus(const blst_p1_affine& a, const blst_p1& b) {
  blst_p1 sum = b;
  blst_p1_add_or_double_affine(&sum, &sum, &a);
  return p1_to_affine(sum);
}

bool is_invalid_proof(const lumora::Result<void, FK20VerifierError>& result) {
  return !result.has_value() &&
         std::holds_alternative<fk20_verifier_error::InvalidProof>(result.error());
}

TEST(FK20ChallengeBindingTest, ForgeriesThatCancelUnderAChallengeMissingAnInputAreRejected) {
  const Batch valid = two_rows_on_one_cell();
  ASSERT_TRUE(valid.verify().has_value());
  // The layout written here is the verifier's, so leaving out a part of it
  // gives the challenge a verifier that forgot that part would draw.
  EXPECT_TRUE(transcript(valid, Omit::Nothing) ==
              verifier().cell_batch_transcript(valid.commitments, valid.commitment_indices,
                                               valid.cell_indices, valid.cosets, valid.proofs));
  ASSERT_TRUE(folded_check(valid, challenge(valid, Omit::Nothing)));

  FrRng rng(2718);
  const blst_p1 d = lumora_testing::g1_mul(rng.next());
  const std::vector<blst_fr> delta = rng.vector(64);

  // Opening 0 is weighted by 1 and opening 1 by r: a change X in opening 0
  // cancels against -X / r in opening 1. Both openings are on CELL, so the
  // proofs' second weight h^64 and the interpolation agree between them; the
  // rows differ, so each commitment has the weight of one opening.
  struct Case {
    std::string name;
    Omit omit;
    std::function<void(Batch&, const blst_fr& minus_inverse_r)> forge;
  };
  const std::vector<Case> cases = {
      {"proofs", Omit::Proofs,
       [&](Batch& b, const blst_fr& m) {
         b.proofs[0] = plus(b.proofs[0], d);
         b.proofs[1] = plus(b.proofs[1], p1_mult(d, m));
       }},
      {"cells", Omit::Cells,
       [&](Batch& b, const blst_fr& m) {
         for (size_t t = 0; t < 64; ++t) {
           b.cosets[0][t] = fr_add(b.cosets[0][t], delta[t]);
           b.cosets[1][t] = fr_add(b.cosets[1][t], fr_mul(m, delta[t]));
         }
       }},
      {"commitments", Omit::Commitments,
       [&](Batch& b, const blst_fr& m) {
         b.commitments[0] = plus(b.commitments[0], d);
         b.commitments[1] = plus(b.commitments[1], p1_mult(d, m));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const blst_fr weak = challenge(valid, c.omit);
    Batch forged = valid;
    c.forge(forged, lumora_bls12_381::fr_neg(lumora_bls12_381::fr_inverse(weak)));

    // A real forgery: the weaker challenge does not see the change, and
    // under it the changes cancel.
    ASSERT_TRUE(fr_equal(challenge(forged, c.omit), weak));
    EXPECT_TRUE(folded_check(forged, weak));
    EXPECT_FALSE(folded_check(forged, challenge(forged, Omit::Nothing)));

    EXPECT_TRUE(is_invalid_proof(forged.verify()));
  }
}

}  // namespace
}  // namespace lumora_multi_open
