#include "cryptography/kzg_multi_open/fk20/verifier.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "common/stop.hpp"
#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/hash_to_scalar.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"

namespace lumora_multi_open {

using lumora_bls12_381::fr_mul;
using lumora_bls12_381::fr_one;
using lumora_bls12_381::fr_pow;
using lumora_bls12_381::lincomb::g1_lincomb;

namespace {

constexpr std::string_view DOMAIN_SEPARATOR = "RCKZGCBATCH__V1_";

void check_index(uint64_t index, size_t len) {
  if (index >= len) {
    lumora::stop("index out of bounds: the len is " + std::to_string(len) + " but the index is " +
                 std::to_string(index));
  }
}

template <class T>
const T& at(const std::vector<T>& values, uint64_t index) {
  check_index(index, values.size());
  return values[index];
}

uint64_t reverse_bits(uint64_t x, unsigned bits) {
  uint64_t r = 0;
  for (unsigned b = 0; b < bits; ++b) {
    r = (r << 1) | (x & 1);
    x >>= 1;
  }
  return r;
}

std::vector<blst_fr> compute_coset_shifts(uint64_t number_of_points_to_open, uint64_t coset_size) {
  const blst_fr generator = lumora_polynomial::Domain(number_of_points_to_open).generator;
  const uint64_t num_cosets = number_of_points_to_open / coset_size;
  const unsigned bits = static_cast<unsigned>(std::countr_zero(num_cosets));
  std::vector<blst_fr> shifts(num_cosets);
  for (uint64_t k = 0; k < num_cosets; ++k) shifts[k] = fr_pow(generator, reverse_bits(k, bits));
  return shifts;
}

blst_p2_affine negated(blst_p2_affine point) {
  if (!blst_p2_affine_is_inf(&point)) blst_fp2_cneg(&point.y, &point.y, true);
  return point;
}

// Writes into a buffer sized in advance; the caller has checked the total.
class TranscriptWriter {
 public:
  explicit TranscriptWriter(std::vector<uint8_t>& out) : out_(out) {}

  void bytes(const uint8_t* data, size_t len) {
    std::memcpy(out_.data() + pos_, data, len);
    pos_ += len;
  }
  void u64_be(uint64_t value) {
    uint8_t be[8];
    for (int i = 0; i < 8; ++i) be[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    bytes(be, sizeof(be));
  }
  void point(const blst_p1_affine& p) {
    uint8_t compressed[48];
    blst_p1_affine_compress(compressed, &p);
    bytes(compressed, sizeof(compressed));
  }
  size_t written() const { return pos_; }

 private:
  std::vector<uint8_t>& out_;
  size_t pos_ = 0;
};

void check_counts(size_t num_commitment_indices, size_t num_cell_indices, size_t num_cosets,
                  size_t num_proofs) {
  lumora::assert_eq(num_commitment_indices, num_proofs,
                    "Expected to have a proof for each commitment opening");
  lumora::assert_eq(num_commitment_indices, num_cell_indices,
                    "Expected to have a proof for each index we want to open at");
  lumora::assert_eq(num_commitment_indices, num_cosets,
                    "Expected to have a proof for each evaluation we want to prove an opening for");
}

}  // namespace

FK20Verifier::FK20Verifier(VerificationKey verification_key_in, uint64_t number_of_points_to_open)
    : verification_key(std::move(verification_key_in)),
      coset_shifts(compute_coset_shifts(number_of_points_to_open, verification_key.coset_size)),
      coset_domain(verification_key.coset_size),
      tau_pow_coset_size_g2(at(verification_key.g2s, verification_key.coset_size)),
      neg_g2_generator(negated(verification_key.g2_generator)) {
  coset_shifts_pow_coset_size.reserve(coset_shifts.size());
  coset_shifts_and_inverses.reserve(coset_shifts.size());
  for (const blst_fr& shift : coset_shifts) {
    coset_shifts_pow_coset_size.push_back(fr_pow(shift, verification_key.coset_size));
    LUMORA_EXPECT(!lumora_bls12_381::fr_is_zero(shift), "cosets should be non-zero");
    coset_shifts_and_inverses.emplace_back(shift, lumora_bls12_381::fr_inverse(shift));
  }
}

std::vector<uint8_t> FK20Verifier::cell_batch_transcript(
    std::span<const blst_p1_affine> row_commitments, std::span<const uint64_t> commitment_indices,
    std::span<const uint64_t> cell_indices, std::span<const std::vector<blst_fr>> cosets,
    std::span<const blst_p1_affine> proofs) const {
  const uint64_t coset_size = verification_key.coset_size;
  const size_t n = commitment_indices.size();
  check_counts(n, cell_indices.size(), cosets.size(), proofs.size());
  const size_t per_opening = 8 + 8 + 32 * coset_size + 48;
  const size_t expected_len = 48 + 48 * row_commitments.size() + n * per_opening;

  size_t written_len = 48 + 48 * row_commitments.size() + n * (8 + 8 + 48);
  for (size_t i = 0; i < n; ++i) written_len += 32 * cosets[i].size();
  lumora::assert_eq(written_len, expected_len);

  std::vector<uint8_t> transcript(expected_len);
  TranscriptWriter out(transcript);
  out.bytes(reinterpret_cast<const uint8_t*>(DOMAIN_SEPARATOR.data()), DOMAIN_SEPARATOR.size());
  out.u64_be(verification_key.polynomial_bound);
  out.u64_be(coset_size);
  out.u64_be(row_commitments.size());
  out.u64_be(n);
  for (const blst_p1_affine& commitment : row_commitments) out.point(commitment);
  for (size_t i = 0; i < n; ++i) {
    out.u64_be(commitment_indices[i]);
    out.u64_be(cell_indices[i]);
    for (const blst_fr& value : cosets[i]) {
      const auto be = lumora_bls12_381::fr_to_be_bytes(value);
      out.bytes(be.data(), be.size());
    }
    out.point(proofs[i]);
  }
  lumora::assert_eq(out.written(), expected_len);
  return transcript;
}

blst_fr FK20Verifier::compute_cell_batch_challenge(std::span<const blst_p1_affine> row_commitments,
                                                   std::span<const uint64_t> commitment_indices,
                                                   std::span<const uint64_t> cell_indices,
                                                   std::span<const std::vector<blst_fr>> cosets,
                                                   std::span<const blst_p1_affine> proofs) const {
  const std::vector<uint8_t> transcript =
      cell_batch_transcript(row_commitments, commitment_indices, cell_indices, cosets, proofs);
  std::array<uint8_t, 32> digest;
  unsigned int digest_len = 0;
  const int ok = EVP_Digest(transcript.data(), transcript.size(), digest.data(), &digest_len,
                            EVP_sha256(), nullptr);
  LUMORA_EXPECT(ok == 1 && digest_len == digest.size(), "infallible: SHA-256 digest failed");
  return lumora_bls12_381::reduce_bytes_to_scalar_bias(digest);
}

lumora::Result<void, FK20VerifierError> FK20Verifier::verify_multi_opening(
    std::span<const blst_p1_affine> row_commitments, std::span<const uint64_t> commitment_indices,
    std::span<const uint64_t> cell_indices, std::span<const std::vector<blst_fr>> cosets,
    std::span<const blst_p1_affine> proofs) const {
  const size_t n = commitment_indices.size();
  check_counts(n, cell_indices.size(), cosets.size(), proofs.size());

  const blst_fr r = compute_cell_batch_challenge(row_commitments, commitment_indices, cell_indices,
                                                 cosets, proofs);
  std::vector<blst_fr> r_powers(n);
  for (size_t i = 0; i < n; ++i) r_powers[i] = i == 0 ? fr_one() : fr_mul(r_powers[i - 1], r);

  // P1 = sum r^i pi_i
  const auto p1 = g1_lincomb(proofs, r_powers);
  LUMORA_EXPECT(p1.has_value(), "number of proofs and number of r_powers should be the same");

  // P2 = sum r^i h_{k_i}^l pi_i
  std::vector<blst_fr> weighted_r_powers(n);
  for (size_t i = 0; i < n; ++i) {
    weighted_r_powers[i] = fr_mul(r_powers[i], at(coset_shifts_pow_coset_size, cell_indices[i]));
  }
  const auto p2 = g1_lincomb(proofs, weighted_r_powers);
  LUMORA_EXPECT(p2.has_value(),
                "number of proofs and number of weighted_r_powers should be the same");

  // C = sum r^i C_{j_i}, one weight per distinct commitment.
  std::vector<blst_fr> weights(row_commitments.size(), blst_fr{});
  for (size_t i = 0; i < n; ++i) {
    check_index(commitment_indices[i], weights.size());
    blst_fr& weight = weights[commitment_indices[i]];
    blst_fr_add(&weight, &weight, &r_powers[i]);
  }
  const auto c = g1_lincomb(row_commitments, weights);
  LUMORA_EXPECT(c.has_value(),
                "number of row_commitments and number of weights should be the same");

  // sum r^i I_i(X), where I_i(X) = q(X / h_k) and q interpolates the cell's
  // values over <mu>.
  const uint64_t coset_size = verification_key.coset_size;
  std::vector<blst_fr> polynomial;
  std::vector<blst_fr> buffer;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = cell_indices[i];
    check_index(k, coset_shifts_and_inverses.size());
    lumora::assert_eq(cosets[i].size(), coset_size);
    buffer.assign(cosets[i].begin(), cosets[i].end());
    reverse_bit_order(buffer);
    buffer = coset_domain.ifft_scalars(std::move(buffer));
    // q_j * h_k^-j: coefficients of I_i(X) = q(X / h_k), then weighted by r^i.
    const blst_fr& shift_inv = coset_shifts_and_inverses[k].second;
    blst_fr power = fr_one();
    for (blst_fr& coefficient : buffer) {
      coefficient = fr_mul(coefficient, power);
      power = fr_mul(power, shift_inv);
    }
    for (blst_fr& coefficient : buffer) coefficient = fr_mul(coefficient, r_powers[i]);
    if (polynomial.size() < buffer.size()) polynomial.resize(buffer.size(), blst_fr{});
    for (size_t j = 0; j < buffer.size(); ++j) {
      blst_fr_add(&polynomial[j], &polynomial[j], &buffer[j]);
    }
  }
  const blst_p1 interpolation = verification_key.commit(polynomial);

  // Q = C - I + P2
  blst_p1 q = interpolation;
  blst_p1_cneg(&q, true);
  blst_p1_add_or_double(&q, &q, &*c);
  blst_p1_add_or_double(&q, &q, &*p2);

  const std::array<blst_p1, 2> lhs = {*p1, q};
  const std::vector<blst_p1_affine> affine = lumora_bls12_381::g1_batch_normalize(lhs);
  if (!lumora_bls12_381::multi_pairings(affine[0], tau_pow_coset_size_g2, affine[1],
                                        neg_g2_generator)) {
    return lumora::Err(FK20VerifierError{fk20_verifier_error::InvalidProof{}});
  }
  return {};
}

}  // namespace lumora_multi_open
