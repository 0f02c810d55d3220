/*
 * Tests the FK20 prover and the batch verifier against direct computations at a known tau.
 * Expected proofs come from direct_proof, which divides the polynomial by X^l - h_k^l and commits
 * the quotient. Expected cell values come from evaluating the polynomial at Geometry::point. Both
 * are compared with the windowed and plain provers, for coefficient input and for blob input.
 * Verifier tests build a Batch of parallel input vectors, check that valid batches pass and that
 * any single edit gives InvalidProof, and pin the transcript's byte layout. A 32-point instance
 * and death tests cover other parameters and broken preconditions.
 */
#include <blst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"
#include "cryptography/kzg_multi_open/fk20/prover.hpp"
#include "cryptography/kzg_multi_open/fk20/verifier.hpp"
#include "testing/known_tau_fk20.hpp"
#include "testing/known_tau_setup.hpp"

namespace lumora_multi_open {
namespace {

using lumora_bls12_381::fr_mul;
using lumora_bls12_381::fr_pow;
using lumora_testing::fr_equal;
using lumora_testing::fr_u64;
using lumora_testing::FrRng;
using lumora_testing::KnownTauSetup;

using Cells = std::vector<std::vector<blst_fr>>;

// Reverses the lowest `bits` bits of x and drops the higher ones: with bits = 7, x = 1 gives 64
// and x = 2 gives 32.
uint64_t reverse_bits(uint64_t x, unsigned bits) {
  uint64_t r = 0;
  for (unsigned b = 0; b < bits; ++b, x >>= 1) r = (r << 1) | (x & 1);
  return r;
}

bool affine_equal(const blst_p1_affine& a, const blst_p1_affine& b) {
  return blst_p1_affine_is_equal(&a, &b);
}

// Coset geometry of an extension to `extended` points cut into cosets of `coset_size`.
struct Geometry {
  uint64_t extended;
  uint64_t coset_size;
  blst_fr omega;  // generator of the extended domain

  uint64_t num_cosets() const { return extended / coset_size; }
  blst_fr shift(uint64_t k) const {
    // Coset k is shifted by omega^rev(k), reversed over log2 of the coset count: 128 cosets use 7
    // bits, so k = 1 gives omega^64.
    return fr_pow(omega, reverse_bits(k, std::countr_zero(num_cosets())));
  }
  // Cell k, entry t is p at w^rev(coset_size * k + t).
  blst_fr point(uint64_t k, uint64_t t) const {
    // Index coset_size*k + t puts k above the low log2(coset_size) bits. The reversal therefore
    // splits into omega^rev(k) times omega^(extended/coset_size) raised to rev(t). With 8192
    // points and cosets of 64, point(1, 0) is omega^64 = shift(1).
    return fr_pow(omega, reverse_bits(coset_size * k + t, std::countr_zero(extended)));
  }
};

// [q(tau)] for q = (p - I_k) / (X^l - h_k^l), by long division and direct
// evaluation at tau: the proof FK20 must produce for coset k.
blst_p1_affine direct_proof(const KnownTauSetup& setup, const Geometry& g,
                            std::vector<blst_fr> coeffs, uint64_t k) {
  const uint64_t l = g.coset_size;
  const blst_fr c = fr_pow(g.shift(k), l);
  // With l or fewer coefficients the quotient is empty.
  std::vector<blst_fr> quotient(coeffs.size() > l ? coeffs.size() - l : 0);
  // Modulo X^l - c, each X^l equals c. The loop walks down from the top coefficient, records it as
  // quotient coefficient j - l, and folds c times it into coefficient j - l. Going downward lets
  // any folded value at or above l be divided on a later step. Coefficients below l end up as the
  // remainder and are dropped.
  for (size_t j = coeffs.size(); j-- > l;) {
    quotient[j - l] = coeffs[j];
    const blst_fr carry = fr_mul(c, coeffs[j]);
    blst_fr_add(&coeffs[j - l], &coeffs[j - l], &carry);
  }
  return setup.commit_by_tau(quotient);
}

const KnownTauSetup& setup() { return lumora_testing::known_tau_setup(); }

const Geometry& geometry() {
  // 8192 points from 4096 coefficients, cut into 128 cosets of 64; built once, on first use.
  static const Geometry g{8192, 64, lumora_polynomial::Domain(8192).generator};
  return g;
}

// Each prover is built at most once per process, and only by the tests that
// use it: the window tables are large.
const FK20Prover& windowed_prover() { return lumora_testing::known_tau_fk20_prover(true); }
const FK20Prover& plain_prover() { return lumora_testing::known_tau_fk20_prover(false); }
const FK20Verifier& verifier() { return lumora_testing::known_tau_fk20_verifier(); }

// A single monomial of the given degree, padded to the 4096-coefficient bound that the prover
// takes.
std::vector<blst_fr> monomial(size_t degree, const blst_fr& coefficient) {
  std::vector<blst_fr> coeffs(4096, blst_fr{});
  coeffs[degree] = coefficient;
  return coeffs;
}

TEST(FK20ProverTest, SpecialPolynomials) {
  const blst_fr c = fr_u64(0xc0ffee);
  const blst_p1 tau0 = lumora_bls12_381::p1_from_affine(setup().g1[0]);
  // The zero and constant polynomials have a zero quotient, so their proofs are expected to equal
  // `identity`, the default affine point.
  const auto identity = [](uint64_t) { return blst_p1_affine{}; };
  struct Case {
    std::string name;
    std::vector<blst_fr> coeffs;
    std::function<blst_p1_affine(uint64_t)> proof;
  };
  const std::vector<Case> cases = {
      {"zero", std::vector<blst_fr>(4096, blst_fr{}), identity},
      {"constant", monomial(0, c), identity},
      // Every quotient of X^64 is the constant 1.
      {"x64", monomial(64, fr_u64(1)), [](uint64_t) { return setup().g1[0]; }},
      // X^128 = (X^64 + h^64)(X^64 - h^64) + h^128.
      {"x128", monomial(128, fr_u64(1)),
       [&](uint64_t k) {
         // The quotient is X^64 + h_k^64: its constant term h_k^64 goes on g1[0], and its X^64
         // term is added from g1[64].
         blst_p1 proof = lumora_bls12_381::p1_mult(tau0, fr_pow(geometry().shift(k), 64));
         blst_p1_add_or_double_affine(&proof, &proof, &setup().g1[64]);
         return lumora_bls12_381::p1_to_affine(proof);
       }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const auto [proofs, cells] =
        windowed_prover().compute_multi_opening_proofs(ProverInput::PolyCoeff{tc.coeffs});
    ASSERT_EQ(proofs.size(), 128u);
    ASSERT_EQ(cells.size(), 128u);
    for (uint64_t k = 0; k < 128; ++k) {
      const blst_p1_affine expected = tc.proof(k);
      EXPECT_TRUE(affine_equal(proofs[k], expected)) << "proof " << k;
      ASSERT_EQ(cells[k].size(), 64u);
      // Entries 0, 21, 42 and 63 sample each cell, including its first and last entries.
      for (uint64_t t = 0; t < 64; t += 21) {
        const blst_fr value = lumora_testing::eval_poly(tc.coeffs, geometry().point(k, t));
        EXPECT_TRUE(fr_equal(cells[k][t], value)) << "cell " << k << " entry " << t;
      }
    }
  }
}

TEST(FK20ProverTest, RandomPolynomialMatchesDirectQuotientsInBothModes) {
  FrRng rng(2024);
  const std::vector<blst_fr> coeffs = rng.vector(4096);

  const auto [proofs, cells] =
      windowed_prover().compute_multi_opening_proofs(ProverInput::PolyCoeff{coeffs});
  // Only cosets 0, 1, 2, 77 and 127 are checked against direct division, and entries 0, 1 and 63
  // against evaluation; the full comparison below is between provers.
  for (uint64_t k : {0, 1, 2, 77, 127}) {
    EXPECT_TRUE(affine_equal(proofs[k], direct_proof(setup(), geometry(), coeffs, k))) << k;
    for (uint64_t t : {0, 1, 63}) {
      const blst_fr value = lumora_testing::eval_poly(coeffs, geometry().point(k, t));
      EXPECT_TRUE(fr_equal(cells[k][t], value)) << "cell " << k << " entry " << t;
    }
  }

  // The plain prover and compute_coset_evaluations must match the windowed prover on every proof
  // and every entry.
  const auto [plain_proofs, plain_cells] =
      plain_prover().compute_multi_opening_proofs(ProverInput::PolyCoeff{coeffs});
  const Cells coset_evaluations = plain_prover().compute_coset_evaluations(coeffs);
  for (size_t k = 0; k < 128; ++k) {
    EXPECT_TRUE(affine_equal(plain_proofs[k], proofs[k])) << k;
    for (size_t t = 0; t < 64; ++t) {
      ASSERT_TRUE(fr_equal(plain_cells[k][t], cells[k][t]));
      ASSERT_TRUE(fr_equal(coset_evaluations[k][t], cells[k][t]));
    }
  }
}

TEST(FK20ProverTest, DataAndPolyCoeffInputsAgree) {
  FrRng rng(99);
  const std::vector<blst_fr> blob = rng.vector(4096);

  const auto [proofs, cells] =
      windowed_prover().compute_multi_opening_proofs(ProverInput::Data{blob});
  // The blob is the even half of the extension: the first 64 cells, in order.
  for (size_t i = 0; i < 4096; ++i) ASSERT_TRUE(fr_equal(cells[i / 64][i % 64], blob[i])) << i;

  std::vector<blst_fr> natural = blob;
  // The blob is in bit-reversed order, so it is put into natural order before the inverse FFT
  // turns it into coefficients. Both inputs must then give identical proofs and cells.
  reverse_bit_order(natural);
  const std::vector<blst_fr> coeffs = windowed_prover().polynomial_domain.ifft_scalars(natural);
  const auto [coeff_proofs, coeff_cells] =
      windowed_prover().compute_multi_opening_proofs(ProverInput::PolyCoeff{coeffs});
  for (size_t k = 0; k < 128; ++k) {
    EXPECT_TRUE(affine_equal(proofs[k], coeff_proofs[k])) << k;
    for (size_t t = 0; t < 64; ++t) ASSERT_TRUE(fr_equal(cells[k][t], coeff_cells[k][t]));
  }
  // One direct division ties the blob path to the expected quotient, not only to the other input
  // path.
  EXPECT_TRUE(affine_equal(proofs[100], direct_proof(setup(), geometry(), coeffs, 100)));
}

// A random polynomial with its commitment, opened directly: each cell by
// evaluation and each proof by division, independent of the prover.
struct Blob {
  std::vector<blst_fr> coeffs;
  blst_p1_affine commitment;

  // A fixed seed makes both blobs, and every batch built from them, the same on each run.
  explicit Blob(uint64_t seed) : coeffs(FrRng(seed).vector(4096)) {
    commitment = setup().commit_by_tau(coeffs);
  }
  std::vector<blst_fr> cell(uint64_t k) const {
    std::vector<blst_fr> values(64);
    for (uint64_t t = 0; t < 64; ++t) {
      values[t] = lumora_testing::eval_poly(coeffs, geometry().point(k, t));
    }
    return values;
  }
  blst_p1_affine proof(uint64_t k) const { return direct_proof(setup(), geometry(), coeffs, k); }
};

const std::vector<Blob>& two_blobs() {
  // Only the coefficients and commitments are cached; each call of proof or cell still recomputes
  // its result.
  static const std::vector<Blob> blobs = {Blob(1), Blob(2)};
  return blobs;
}

// The verifier's inputs, kept together so a test can edit one of them.
struct Batch {
  std::vector<blst_p1_affine> commitments;
  std::vector<uint64_t> commitment_indices;
  std::vector<uint64_t> cell_indices;
  Cells cosets;
  std::vector<blst_p1_affine> proofs;

  // Appends one opening to the four per-opening vectors, so index i stays aligned across them.
  // Commitments are set separately, and commitment_index refers into them.
  void add(uint64_t commitment_index, uint64_t cell_index, std::vector<blst_fr> values,
           const blst_p1_affine& proof) {
    commitment_indices.push_back(commitment_index);
    cell_indices.push_back(cell_index);
    cosets.push_back(std::move(values));
    proofs.push_back(proof);
  }
  void open(const std::vector<Blob>& blobs, uint64_t blob, uint64_t cell) {
    // Opens cell `cell` of blobs[blob] with values and a proof computed directly, not by the
    // prover.
    add(blob, cell, blobs[blob].cell(cell), blobs[blob].proof(cell));
  }
  lumora::Result<void, FK20VerifierError> verify() const {
    return verifier().verify_multi_opening(commitments, commitment_indices, cell_indices, cosets,
                                           proofs);
  }
  std::vector<uint8_t> transcript() const {
    return verifier().cell_batch_transcript(commitments, commitment_indices, cell_indices, cosets,
                                            proofs);
  }
};

// True only for a failure of kind InvalidProof, so a test fails if the verifier rejects for any
// other reason.
bool is_invalid_proof(const lumora::Result<void, FK20VerifierError>& result) {
  return !result.has_value() &&
         std::holds_alternative<fk20_verifier_error::InvalidProof>(result.error());
}

TEST(FK20VerifierTest, EveryCellFromTheProverVerifies) {
  FrRng rng(31);
  std::vector<blst_fr> coeffs = rng.vector(4096);
  const blst_p1_affine commitment =
      lumora_bls12_381::p1_to_affine(windowed_prover().commit_key.commit(coeffs));
  const auto [proofs, cells] =
      windowed_prover().compute_multi_opening_proofs(ProverInput::PolyCoeff{std::move(coeffs)});

  Batch batch;
  batch.commitments = {commitment};
  // All 128 cells of one commitment go into a single batch.
  for (uint64_t k = 0; k < 128; ++k) batch.add(0, k, cells[k], proofs[k]);
  EXPECT_TRUE(batch.verify().has_value());
  // 270432 = 48 header bytes + 48 for the one commitment + 128 openings × (16 index bytes + 64 ×
  // 32 value bytes + 48 proof bytes) = 96 + 128 × 2112.
  EXPECT_EQ(batch.transcript().size(), 270432u);

  // Single openings of the first, second, middle and last cosets must also verify on their own.
  for (uint64_t k : {0, 1, 64, 127}) {
    Batch single;
    single.commitments = {commitment};
    single.add(0, k, cells[k], proofs[k]);
    EXPECT_TRUE(single.verify().has_value()) << k;
  }
}

TEST(FK20VerifierTest, MixedBlobsInAnyOrderWithRepetitionsVerify) {
  const auto& blobs = two_blobs();
  Batch batch;
  batch.commitments = {blobs[0].commitment, blobs[1].commitment};
  // Opening (0, 5) appears twice, and cell 5 is opened for both blobs.
  const std::vector<std::pair<uint64_t, uint64_t>> openings = {{1, 5}, {0, 5}, {0, 127},
                                                               {1, 0}, {0, 5}, {1, 64}};
  for (const auto& [blob, cell] : openings) batch.open(blobs, blob, cell);
  EXPECT_TRUE(batch.verify().has_value());

  // Reordering changes the challenge but not the verdict.
  Batch reordered;
  reordered.commitments = batch.commitments;
  // The same openings in reverse order, with the same commitments.
  for (size_t i = openings.size(); i-- > 0;) {
    reordered.add(batch.commitment_indices[i], batch.cell_indices[i], batch.cosets[i],
                  batch.proofs[i]);
  }
  EXPECT_NE(batch.transcript(), reordered.transcript());
  const auto challenge = [](const Batch& b) {
    return verifier().compute_cell_batch_challenge(b.commitments, b.commitment_indices,
                                                   b.cell_indices, b.cosets, b.proofs);
  };
  EXPECT_FALSE(fr_equal(challenge(batch), challenge(reordered)));
  EXPECT_TRUE(reordered.verify().has_value());
}

TEST(FK20VerifierTest, AnyChangedInputIsInvalidProof) {
  const auto& blobs = two_blobs();
  Batch valid;
  valid.commitments = {blobs[0].commitment, blobs[1].commitment};
  for (const auto& [blob, cell] :
       std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {1, 9}, {0, 42}, {1, 127}}) {
    valid.open(blobs, blob, cell);
  }
  ASSERT_TRUE(valid.verify().has_value());
  const blst_p1_affine other_proof = blobs[1].proof(10);

  struct Case {
    std::string name;
    std::function<void(Batch&)> change;
  };
  // Each case edits one input of a valid batch. The index cases make opening 2 point at the other
  // blob or make opening 1 claim cell 8 instead of 9. The swap makes every index reach the other
  // commitment.
  const std::vector<Case> cases = {
      {"cell value",
       [](Batch& b) { b.cosets[2][17] = lumora_bls12_381::fr_add(b.cosets[2][17], fr_u64(1)); }},
      {"last value of the last cell", [](Batch& b) { b.cosets[3][63] = fr_u64(1); }},
      {"proof", [&](Batch& b) { b.proofs[1] = other_proof; }},
      {"identity proof", [](Batch& b) { b.proofs[0] = blst_p1_affine{}; }},
      {"commitment index", [](Batch& b) { b.commitment_indices[2] = 1; }},
      {"cell index", [](Batch& b) { b.cell_indices[1] = 8; }},
      {"swapped commitments", [](Batch& b) { std::swap(b.commitments[0], b.commitments[1]); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the valid batch, so edits never accumulate.
    Batch changed = valid;
    c.change(changed);
    EXPECT_TRUE(is_invalid_proof(changed.verify())) << c.name;
  }
}

TEST(FK20VerifierTest, EmptyBatchAndDegenerateOpeningsVerify) {
  Batch empty;
  // An empty batch verifies, and its transcript is the header alone.
  EXPECT_TRUE(empty.verify().has_value());
  const std::vector<uint8_t> header = empty.transcript();
  ASSERT_EQ(header.size(), 48u);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 16), "RCKZGCBATCH__V1_");
  // The bound 4096 = 0x1000 and the coset size 64 = 0x40, each as 8 big-endian bytes; bytes 32 to
  // 47 hold the two zero counts.
  const std::vector<uint8_t> counts = {0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};
  EXPECT_TRUE(std::equal(counts.begin(), counts.end(), header.begin() + 16));
  EXPECT_TRUE(std::all_of(header.begin() + 32, header.end(), [](uint8_t b) { return b == 0; }));

  // Constant c: every cell is c and every proof the identity; [c]G1 commits.
  const blst_fr c = fr_u64(12345);
  Batch constant;
  constant.commitments = {lumora_testing::g1_mul_affine(c)};
  // A constant polynomial takes the value c on every coset and has a zero quotient, so its cells
  // verify with the default proof. Cells 7 and 120 share commitment 0.
  constant.add(0, 7, std::vector<blst_fr>(64, c), blst_p1_affine{});
  constant.add(0, 120, std::vector<blst_fr>(64, c), blst_p1_affine{});
  EXPECT_TRUE(constant.verify().has_value());

  Batch zero;
  zero.commitments = {blst_p1_affine{}};
  // The zero polynomial: a default commitment, zero values and a default proof.
  zero.add(0, 3, std::vector<blst_fr>(64, blst_fr{}), blst_p1_affine{});
  EXPECT_TRUE(zero.verify().has_value());

  // h_0 = 1 and h_1 = w^64, so h_1^64 = -1.
  EXPECT_TRUE(fr_equal(verifier().coset_shifts[0], fr_u64(1)));
  // w has order 8192, so h_1^64 = w^4096 = -1.
  EXPECT_TRUE(
      fr_equal(verifier().coset_shifts_pow_coset_size[1], lumora_bls12_381::fr_neg(fr_u64(1))));
}

TEST(FK20VerifierTest, TranscriptLayout) {
  FrRng rng(4);
  Batch batch;
  batch.commitments = {lumora_testing::g1_mul_affine(rng.next())};
  // Cell index 0x0102 lies past the 128 cells, but the transcript writes it as given; this batch
  // is only serialized, never verified.
  batch.add(0, 0x0102, rng.vector(64), lumora_testing::g1_mul_affine(rng.next()));
  const std::vector<uint8_t> transcript = batch.transcript();
  // 2208 = 48 header bytes + 48 for the commitment + 16 index bytes + 64 × 32 value bytes + 48 for
  // the proof.
  ASSERT_EQ(transcript.size(), 2208u);

  const auto be64 = [&](size_t offset) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | transcript[offset + i];
    return v;
  };
  // Offsets: 16 is the bound, 24 the coset size, 32 the commitment count, 40 the opening count, 48
  // to 96 the compressed commitment, 96 and 104 the two indices, and 112 the first value.
  EXPECT_EQ(be64(16), 4096u);
  EXPECT_EQ(be64(24), 64u);
  EXPECT_EQ(be64(32), 1u);
  EXPECT_EQ(be64(40), 1u);
  uint8_t compressed[48];
  blst_p1_affine_compress(compressed, &batch.commitments[0]);
  EXPECT_TRUE(std::equal(compressed, compressed + 48, transcript.begin() + 48));
  EXPECT_EQ(be64(96), 0u);
  EXPECT_EQ(be64(104), 0x0102u);
  const auto last_value = lumora_bls12_381::fr_to_be_bytes(batch.cosets[0][63]);
  // The last value starts at 112 + 63 × 32 = 2128, and the proof fills the final 48 bytes.
  EXPECT_TRUE(std::equal(last_value.begin(), last_value.end(), transcript.begin() + 112 + 63 * 32));
  blst_p1_affine_compress(compressed, &batch.proofs[0]);
  EXPECT_TRUE(std::equal(compressed, compressed + 48, transcript.end() - 48));
}

// A small instance with other parameters: 16 coefficients, cosets of 4 on
// 32 points. Keeps the prover and verifier honest about their parameters.
TEST(FK20SmallInstanceTest, ProofsMatchDirectQuotientsAndVerify) {
  // VerificationKey needs more G2 points than the coset size. The death test below shows that the
  // G2 points of the (16, 4) setup fall short for cosets of 4.
  const KnownTauSetup setup(16, 5);
  // 32 points in cosets of 4 give 8 cosets, so shifts are reversed over 3 bits and points over 5.
  const Geometry geometry{32, 4, lumora_polynomial::Domain(32).generator};
  FrRng rng(16);
  const std::vector<blst_fr> coeffs = rng.vector(16);
  const blst_p1_affine commitment = setup.commit_by_tau(coeffs);

  // Both precompute modes must give the direct proofs.
  for (const PrecomputeMode mode : {PrecomputeMode::window(8), PrecomputeMode::no_precompute()}) {
    const FK20Prover prover(CommitKey(setup.g1), 16, 4, 32, mode);
    const auto [proofs, cells] =
        prover.compute_multi_opening_proofs(ProverInput::PolyCoeff{coeffs});
    ASSERT_EQ(proofs.size(), 8u);
    ASSERT_EQ(cells.size(), 8u);
    for (uint64_t k = 0; k < 8; ++k) {
      EXPECT_TRUE(affine_equal(proofs[k], direct_proof(setup, geometry, coeffs, k))) << k;
      for (uint64_t t = 0; t < 4; ++t) {
        EXPECT_TRUE(fr_equal(cells[k][t], lumora_testing::eval_poly(coeffs, geometry.point(k, t))));
      }
    }

    // The verification key takes the first five G1 powers, one more than the coset size of 4.
    const FK20Verifier verifier(
        VerificationKey(std::vector<blst_p1_affine>(setup.g1.begin(), setup.g1.begin() + 5),
                        setup.g2, 4, 16),
        32);
    const std::vector<blst_p1_affine> commitments = {commitment};
    const std::vector<uint64_t> commitment_indices(8, 0);
    std::vector<uint64_t> cell_indices = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(
        verifier.verify_multi_opening(commitments, commitment_indices, cell_indices, cells, proofs)
            .has_value());
    // Swapping the indices of cells 2 and 5 pairs each cell with the wrong coset. The batch must
    // fail even though its values and proofs are unchanged.
    std::swap(cell_indices[2], cell_indices[5]);
    EXPECT_TRUE(is_invalid_proof(verifier.verify_multi_opening(commitments, commitment_indices,
                                                               cell_indices, cells, proofs)));
  }
}

// Each call breaks one precondition and must abort with the shown message. The cases are an empty
// key, a key one point short of or one point past the bound 16, blob or coefficient counts that
// are not powers of two, too few or no G2 points, and a batch whose proof count disagrees with its
// other inputs.
TEST(FK20DeathTest, BrokenInvariantsStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const KnownTauSetup setup(16, 4);
  const auto small_prover = [&] {
    return FK20Prover(CommitKey(setup.g1), 16, 4, 32, PrecomputeMode::no_precompute());
  };

  EXPECT_DEATH(CommitKey(std::vector<blst_p1_affine>{}),
               "cannot initialize `CommitKey` with no g1 points");
  // Each " {n}" matches the n spaces of indentation in the multi-line assertion text, and the
  // escaped parentheses match literal ones.
  EXPECT_DEATH(
      FK20Prover(CommitKey(std::vector<blst_p1_affine>(setup.g1.begin(), setup.g1.end() - 1)), 16,
                 4, 32, PrecomputeMode::no_precompute()),
      "assertion failed: points_per_proof.is_power_of_two\\(\\) &&\n {20}"
      "number_of_points_to_open.is_power_of_two\\(\\) &&\n {16}"
      "number_of_points_to_open > points_per_proof &&\n {12}"
      "polynomial_bound.is_power_of_two\\(\\) &&\n {8}"
      "commit_key.g1s.len\\(\\) >= polynomial_bound &&\n {4}"
      "commit_key.g1s.len\\(\\) > points_per_proof");
  // One point more: the prover would take its vectors from the wrong powers.
  std::vector<blst_p1_affine> longer_key = setup.g1;
  longer_key.push_back(setup.g1[0]);
  EXPECT_DEATH(FK20Prover(CommitKey(longer_key), 16, 4, 32, PrecomputeMode::no_precompute()),
               "the commit key must hold exactly polynomial_bound points");
  EXPECT_DEATH(small_prover().compute_multi_opening_proofs(
                   ProverInput::Data{std::vector<blst_fr>(15, blst_fr{})}),
               "n must be a power of two");
  EXPECT_DEATH(small_prover().compute_multi_opening_proofs(
                   ProverInput::PolyCoeff{std::vector<blst_fr>(10, blst_fr{})}),
               "expected polynomial to have power of 2 number of coefficients. Found 10");

  EXPECT_DEATH(VerificationKey(setup.g1, setup.g2, 4, 16),
               "The coset size must be less than the amount of g2 elements as the verifier needs "
               "to do a g2 msm of size `coset_size`");
  // With no G2 points at all, construction fails on an out-of-bounds index.
  EXPECT_DEATH(VerificationKey(setup.g1, {}, 4, 16), "index out of bounds");

  std::vector<blst_p2_affine> g2s = setup.g2;
  g2s.push_back(setup.g2[0]);
  // Appending one G2 point gives five, which is enough for cosets of 4.
  const FK20Verifier verifier(VerificationKey(setup.g1, g2s, 4, 16), 32);
  const std::vector<uint64_t> one_index = {0};
  const Cells one_cell = {std::vector<blst_fr>(4, blst_fr{})};
  // One index and one cell, but no commitments and no proofs.
  EXPECT_DEATH((void)verifier.verify_multi_opening({}, one_index, one_index, one_cell, {}),
               "Expected to have a proof for each commitment opening");
}

}  // namespace
}  // namespace lumora_multi_open
