// The blob-batch challenge must bind every part of every opening. A
// challenge that left one out would let a forger change that part in one
// opening and cancel the change in a copy of it, weighted for that weaker
// challenge; random changes almost never cancel, so only such a forgery shows
// the fault. The openings are checked where z and y are inputs: the batch
// check behind verify_blob_kzg_proof_batch.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/hash_to_scalar.hpp"
#include "eip4844/tests/eip4844_fixture.hpp"
#include "eip4844/verifier.hpp"
#include "testing/known_tau_setup.hpp"

namespace {

using namespace eip4844_testing;
using lumora_bls12_381::fr_add;
using lumora_bls12_381::fr_mul;
using lumora_bls12_381::p1_mult;
using lumora_bls12_381::p1_to_affine;
using lumora_single_open::SingleOpenVerifierError;

struct Opening {
  blst_p1_affine commitment;
  blst_fr z;
  blst_fr y;
  blst_p1_affine proof;
};

using Batch = std::vector<Opening>;

lumora_serialization::KZGCommitment compressed(const blst_p1_affine& point) {
  lumora_serialization::KZGCommitment out;
  blst_p1_affine_compress(out.data(), &point);
  return out;
}

// A blob's opening at its own challenge, as the batch check receives it.
Opening blob_opening(uint64_t seed) {
  const lumora::DASContext& ctx = context();
  const Bytes blob = random_blob(seed);
  const auto commitment = ctx.blob_to_kzg_commitment(blob_ref(blob)).value();
  const blst_fr z = eip4844::compute_fiat_shamir_challenge(blob_ref(blob), commitment);
  const auto z_bytes = lumora_serialization::serialize_scalar(z);
  const auto [proof, y] = ctx.compute_kzg_proof(blob_ref(blob), z_bytes).value();
  return {lumora_serialization::deserialize_compressed_g1(commitment).value(), z,
          lumora_serialization::deserialize_scalar(y).value(),
          lumora_serialization::deserialize_compressed_g1(proof).value()};
}

// A batch as the lists the library takes, each point also as its bytes.
struct Lists {
  std::vector<lumora_serialization::KZGCommitment> commitment_bytes, proof_bytes;
  std::vector<lumora::Bytes48Ref> commitment_refs, proof_refs;
  std::vector<blst_p1_affine> commitments, proofs;
  std::vector<blst_fr> zs, ys;

  explicit Lists(const Batch& batch) {
    for (const Opening& o : batch) {
      commitment_bytes.push_back(compressed(o.commitment));
      proof_bytes.push_back(compressed(o.proof));
      commitments.push_back(o.commitment);
      zs.push_back(o.z);
      ys.push_back(o.y);
      proofs.push_back(o.proof);
    }
    for (const auto& c : commitment_bytes) commitment_refs.emplace_back(c);
    for (const auto& p : proof_bytes) proof_refs.emplace_back(p);
  }
  Lists(const Lists&) = delete;
};

// The library's verdict: the challenge it draws, then the folded check.
lumora::Result<void, SingleOpenVerifierError> verify(const Batch& batch) {
  const Lists l(batch);
  return eip4844::verify_kzg_proof_batch(context().eip4844_verifier, l.commitment_refs,
                                         l.commitments, l.zs, l.ys, l.proof_refs, l.proofs);
}

// The same folded check with the powers of a challenge of our choosing.
bool folded_check(const Batch& batch, const blst_fr& r) {
  const Lists l(batch);
  std::vector<blst_fr> r_powers;
  blst_fr power = lumora_bls12_381::fr_one();
  for (size_t i = 0; i < batch.size(); ++i) {
    r_powers.push_back(power);
    power = fr_mul(power, r);
  }
  return context()
      .eip4844_verifier.verify_kzg_proof_batch(l.commitments, l.zs, l.ys, l.proofs, r_powers)
      .has_value();
}

enum class Omit { Nothing, Commitments, Zs, Ys, Proofs };

// The batch transcript written from its byte layout, with one part of every
// entry left out.
Bytes transcript(const Batch& batch, Omit omit) {
  Bytes out;
  const auto u64 = [&](uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  const auto append = [&](std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  for (const char c : std::string("RCKZGBATCH___V1_")) out.push_back(static_cast<uint8_t>(c));
  u64(4096);
  u64(batch.size());
  for (const Opening& o : batch) {
    if (omit != Omit::Commitments) append(compressed(o.commitment));
    if (omit != Omit::Zs) append(lumora_bls12_381::fr_to_be_bytes(o.z));
    if (omit != Omit::Ys) append(lumora_bls12_381::fr_to_be_bytes(o.y));
    if (omit != Omit::Proofs) append(compressed(o.proof));
  }
  return out;
}

blst_fr challenge(const Batch& batch, Omit omit) {
  const Bytes bytes = transcript(batch, omit);
  std::array<uint8_t, 32> digest;
  SHA256(bytes.data(), bytes.size(), digest.data());
  return lumora_bls12_381::reduce_bytes_to_scalar_bias(digest);
}

blst_p1_affine plus(const blst_p1_affine& a, const blst_p1& b) {
  blst_p1 sum = b;
  blst_p1_add_or_double_affine(&sum, &sum, &a);
  return p1_to_affine(sum);
}

TEST(EIP4844BatchChallenge, ForgeriesThatCancelUnderAChallengeMissingAnInputAreRejected) {
  const Opening opening = blob_opening(41);
  const Batch valid = {opening, opening};
  ASSERT_TRUE(verify(valid).has_value());

  // The layout written here is the library's: its challenge is the one drawn
  // from every part, so leaving out a part gives the challenge a verifier
  // that forgot that part would draw.
  const blst_fr r = challenge(valid, Omit::Nothing);
  const Lists lists(valid);
  const std::vector<blst_fr> powers =
      eip4844::compute_r_powers(4096, lists.commitment_refs, lists.zs, lists.ys, lists.proof_refs);
  ASSERT_EQ(powers.size(), 2u);
  EXPECT_TRUE(lumora_testing::fr_equal(powers[1], r));
  ASSERT_TRUE(folded_check(valid, r));

  lumora_testing::FrRng rng(1618);
  const blst_fr a = rng.next();
  const blst_p1 d = lumora_testing::g1_mul(rng.next());

  // Each opening contributes r^i (C_i - [y_i]G1 + [z_i]pi_i) on one side of
  // the check and r^i pi_i on the other. Opening 0 is weighted by 1 and
  // opening 1 by r, so a change X in opening 0 cancels against -X / r in
  // opening 1: for z because both proofs are the same point, for the proofs
  // because both zs are the same value.
  struct Case {
    std::string name;
    Omit omit;
    std::function<void(Batch&, const blst_fr& minus_inverse_r)> forge;
  };
  const std::vector<Case> cases = {
      {"z", Omit::Zs,
       [&](Batch& b, const blst_fr& m) {
         b[0].z = fr_add(b[0].z, a);
         b[1].z = fr_add(b[1].z, fr_mul(m, a));
       }},
      {"y", Omit::Ys,
       [&](Batch& b, const blst_fr& m) {
         b[0].y = fr_add(b[0].y, a);
         b[1].y = fr_add(b[1].y, fr_mul(m, a));
       }},
      {"commitment", Omit::Commitments,
       [&](Batch& b, const blst_fr& m) {
         b[0].commitment = plus(b[0].commitment, d);
         b[1].commitment = plus(b[1].commitment, p1_mult(d, m));
       }},
      {"proof", Omit::Proofs,
       [&](Batch& b, const blst_fr& m) {
         b[0].proof = plus(b[0].proof, d);
         b[1].proof = plus(b[1].proof, p1_mult(d, m));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const blst_fr weak = challenge(valid, c.omit);
    Batch forged = valid;
    c.forge(forged, lumora_bls12_381::fr_neg(lumora_bls12_381::fr_inverse(weak)));

    // A real forgery: the weaker challenge does not see the change, and
    // under it the changes cancel.
    ASSERT_TRUE(lumora_testing::fr_equal(challenge(forged, c.omit), weak));
    EXPECT_TRUE(folded_check(forged, weak));
    EXPECT_FALSE(folded_check(forged, challenge(forged, Omit::Nothing)));

    const auto verdict = verify(forged);
    ASSERT_FALSE(verdict.has_value());
    EXPECT_EQ(lumora::debug_string(verdict.error()), "InvalidProof");
  }
}

}  // namespace
