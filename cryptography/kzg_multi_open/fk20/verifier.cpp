#include "cryptography/kzg_multi_open/fk20/verifier.hpp"

#include <tbb/blocked_range.h>
#include <tbb/scalable_allocator.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "common/stop.hpp"
#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/hash_to_scalar.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"
#include "cryptography/polynomial/bit_reverse.hpp"
#include "cryptography/polynomial/poly_coeff.hpp"

namespace lumora_multi_open {

using lumora_bls12_381::fr_mul;
using lumora_bls12_381::fr_pow;
using lumora_bls12_381::lincomb::g1_lincomb;

namespace {

constexpr std::string_view DOMAIN_SEPARATOR = "RCKZGCBATCH__V1_";

// Openings per task of the per-opening loops: a few inverse FFTs of 64, or a
// few transcript entries, per task outweigh the scheduling.
constexpr size_t OPENINGS_PER_TASK = 16;

void check_index(uint64_t index, size_t len) {
  if (index >= len) lumora::stop_index_out_of_bounds(len, index);
}

std::vector<blst_fr> compute_coset_shifts(uint64_t number_of_points_to_open, uint64_t coset_size) {
  const blst_fr generator = lumora_polynomial::Domain(number_of_points_to_open).generator;
  const uint64_t num_cosets = number_of_points_to_open / coset_size;
  const unsigned bits = static_cast<unsigned>(std::countr_zero(num_cosets));
  std::vector<blst_fr> shifts(num_cosets);
  for (uint64_t k = 0; k < num_cosets; ++k)
    shifts[k] = fr_pow(generator, lumora_polynomial::reverse_bits(k, bits));
  return shifts;
}

// Writes into a buffer sized in advance; the caller has checked the total.
class TranscriptWriter {
 public:
  explicit TranscriptWriter(uint8_t* out, size_t pos = 0) : out_(out), pos_(pos) {}

  void bytes(const uint8_t* data, size_t len) {
    std::memcpy(out_ + pos_, data, len);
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
  uint8_t* out_;
  size_t pos_;
};

void check_counts(size_t num_commitment_indices, size_t num_cell_indices, size_t num_cosets,
                  size_t num_proofs) {
  // Fixed texts: callers match them exactly.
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
      tau_pow_coset_size_g2(lumora::checked_at(verification_key.g2s, verification_key.coset_size)),
      neg_g2_generator(lumora_bls12_381::p2_affine_neg(verification_key.g2_generator)) {
  coset_shifts_pow_coset_size.reserve(coset_shifts.size());
  coset_shifts_and_inverses.reserve(coset_shifts.size());
  for (const blst_fr& shift : coset_shifts) {
    coset_shifts_pow_coset_size.push_back(fr_pow(shift, verification_key.coset_size));
    // Fixed text: callers match it exactly.
    LUMORA_EXPECT(!lumora_bls12_381::fr_is_zero(shift), "cosets should be non-zero");
    coset_shifts_and_inverses.emplace_back(shift, lumora_bls12_381::fr_inverse(shift));
  }
}

namespace {

struct TranscriptLayout {
  size_t header_len;   // separator, bound, sizes, counts and the commitments
  size_t opening_len;  // one opening with a full coset
  size_t total_len;
};

// Per-call scratch of a large batch (tens of megabytes for 64 blobs) comes
// from oneTBB's scalable allocator, which keeps freed blocks for the next
// call; the C heap hands such memory back and takes fresh pages each time.
template <class T>
using Scratch = std::vector<T, tbb::scalable_allocator<T>>;

// One stretch of the transcript, written once.
using TranscriptPiece = Scratch<uint8_t>;

// The transcript as consecutive pieces: the header, then one piece per run of
// OPENINGS_PER_TASK openings, written in parallel. A batch with a coset of
// another size is written as one piece in one pass, since its openings would
// not fill equal slices.
std::vector<TranscriptPiece> write_transcript(const TranscriptLayout& layout,
                                              uint64_t polynomial_bound, uint64_t coset_size,
                                              std::span<const blst_p1_affine> row_commitments,
                                              std::span<const uint64_t> commitment_indices,
                                              std::span<const uint64_t> cell_indices,
                                              std::span<const std::vector<blst_fr>> cosets,
                                              std::span<const blst_p1_affine> proofs) {
  const size_t n = commitment_indices.size();
  const auto write_header = [&](TranscriptWriter& w) {
    w.bytes(reinterpret_cast<const uint8_t*>(DOMAIN_SEPARATOR.data()), DOMAIN_SEPARATOR.size());
    w.u64_be(polynomial_bound);
    w.u64_be(coset_size);
    w.u64_be(row_commitments.size());
    w.u64_be(n);
    for (const blst_p1_affine& commitment : row_commitments) w.point(commitment);
  };
  const auto write_opening = [&](TranscriptWriter& w, size_t i) {
    w.u64_be(commitment_indices[i]);
    w.u64_be(cell_indices[i]);
    for (const blst_fr& value : cosets[i]) {
      const auto be = lumora_bls12_381::fr_to_be_bytes(value);
      w.bytes(be.data(), be.size());
    }
    w.point(proofs[i]);
  };

  std::vector<TranscriptPiece> pieces;
  const bool uniform = std::all_of(cosets.begin(), cosets.end(),
                                   [&](const auto& coset) { return coset.size() == coset_size; });
  if (!uniform) {
    TranscriptPiece& whole = pieces.emplace_back(layout.total_len);
    TranscriptWriter w(whole.data());
    write_header(w);
    for (size_t i = 0; i < n; ++i) write_opening(w, i);
    lumora::assert_eq(w.written(), layout.total_len);
    return pieces;
  }

  const size_t runs = (n + OPENINGS_PER_TASK - 1) / OPENINGS_PER_TASK;
  pieces.resize(1 + runs);
  pieces[0].resize(layout.header_len);
  TranscriptWriter header(pieces[0].data());
  write_header(header);
  lumora::assert_eq(header.written(), layout.header_len);
  lumora_bls12_381::parallel_for(size_t{0}, runs, [&](size_t run) {
    const size_t first = run * OPENINGS_PER_TASK;
    const size_t count = std::min(n - first, OPENINGS_PER_TASK);
    TranscriptPiece& piece = pieces[1 + run];
    piece.resize(count * layout.opening_len);
    TranscriptWriter w(piece.data());
    for (size_t i = first; i < first + count; ++i) write_opening(w, i);
  });
  return pieces;
}

TranscriptLayout transcript_layout(uint64_t coset_size,
                                   std::span<const blst_p1_affine> row_commitments,
                                   std::span<const std::vector<blst_fr>> cosets) {
  const size_t n = cosets.size();
  TranscriptLayout layout;
  layout.header_len = 48 + 48 * row_commitments.size();
  layout.opening_len = 8 + 8 + 32 * coset_size + 48;
  layout.total_len = layout.header_len + n * layout.opening_len;

  size_t written_len = layout.header_len + n * (8 + 8 + 48);
  for (size_t i = 0; i < n; ++i) written_len += 32 * cosets[i].size();
  lumora::assert_eq(written_len, layout.total_len);
  return layout;
}

// SHA-256 of the pieces' concatenation, reduced to a field element.
blst_fr hash_transcript(std::span<const TranscriptPiece> pieces) {
  lumora_bls12_381::Sha256 hash;
  for (const TranscriptPiece& piece : pieces) hash.update(piece);
  return lumora_bls12_381::reduce_bytes_to_scalar_bias(hash.finish());
}

}  // namespace

std::vector<uint8_t> FK20Verifier::cell_batch_transcript(
    std::span<const blst_p1_affine> row_commitments, std::span<const uint64_t> commitment_indices,
    std::span<const uint64_t> cell_indices, std::span<const std::vector<blst_fr>> cosets,
    std::span<const blst_p1_affine> proofs) const {
  check_counts(commitment_indices.size(), cell_indices.size(), cosets.size(), proofs.size());
  const TranscriptLayout layout =
      transcript_layout(verification_key.coset_size, row_commitments, cosets);
  std::vector<uint8_t> transcript;
  transcript.reserve(layout.total_len);
  for (const TranscriptPiece& piece :
       write_transcript(layout, verification_key.polynomial_bound, verification_key.coset_size,
                        row_commitments, commitment_indices, cell_indices, cosets, proofs)) {
    transcript.insert(transcript.end(), piece.begin(), piece.end());
  }
  return transcript;
}

blst_fr FK20Verifier::compute_cell_batch_challenge(std::span<const blst_p1_affine> row_commitments,
                                                   std::span<const uint64_t> commitment_indices,
                                                   std::span<const uint64_t> cell_indices,
                                                   std::span<const std::vector<blst_fr>> cosets,
                                                   std::span<const blst_p1_affine> proofs) const {
  check_counts(commitment_indices.size(), cell_indices.size(), cosets.size(), proofs.size());
  const TranscriptLayout layout =
      transcript_layout(verification_key.coset_size, row_commitments, cosets);
  return hash_transcript(write_transcript(layout, verification_key.polynomial_bound,
                                          verification_key.coset_size, row_commitments,
                                          commitment_indices, cell_indices, cosets, proofs));
}

lumora::Result<void, FK20VerifierError> FK20Verifier::verify_multi_opening(
    std::span<const blst_p1_affine> row_commitments, std::span<const uint64_t> commitment_indices,
    std::span<const uint64_t> cell_indices, std::span<const std::vector<blst_fr>> cosets,
    std::span<const blst_p1_affine> proofs) const {
  const size_t n = commitment_indices.size();
  check_counts(n, cell_indices.size(), cosets.size(), proofs.size());
  const uint64_t coset_size = verification_key.coset_size;
  const TranscriptLayout layout = transcript_layout(coset_size, row_commitments, cosets);

  // Index and size checks next, in the order the steps below would meet
  // them, so that the parallel loops cannot fail.
  for (size_t i = 0; i < n; ++i) check_index(cell_indices[i], coset_shifts_pow_coset_size.size());
  for (size_t i = 0; i < n; ++i) check_index(commitment_indices[i], row_commitments.size());
  for (size_t i = 0; i < n; ++i) {
    check_index(cell_indices[i], coset_shifts_and_inverses.size());
    lumora::assert_eq(cosets[i].size(), coset_size);
  }

  // The transcript is written first (in parallel); hashing it is sequential,
  // so it runs beside the interpolations: I_i(X) = q(X / h_k), q
  // interpolating the cell's values over <mu>, does not depend on the
  // challenge, and is weighted by r^i once the challenge is known.
  const std::vector<TranscriptPiece> transcript =
      write_transcript(layout, verification_key.polynomial_bound, coset_size, row_commitments,
                       commitment_indices, cell_indices, cosets, proofs);

  // Run `run` holds the coefficients of openings run * OPENINGS_PER_TASK on,
  // opening by opening.
  const size_t runs = (n + OPENINGS_PER_TASK - 1) / OPENINGS_PER_TASK;
  std::vector<Scratch<blst_fr>> interpolated(runs);
  const auto interpolate = [&] {
    lumora_bls12_381::parallel_for(size_t{0}, runs, [&](size_t run) {
      const size_t first = run * OPENINGS_PER_TASK;
      const size_t count = std::min(n - first, OPENINGS_PER_TASK);
      interpolated[run].resize(count * coset_size);
      std::vector<blst_fr> buffer;
      for (size_t t = 0; t < count; ++t) {
        const size_t i = first + t;
        // The copy in natural order (the cell is in bit-reversed order).
        buffer.assign(cosets[i].begin(), cosets[i].end());
        reverse_bit_order(buffer);
        buffer = coset_domain.ifft_scalars(std::move(buffer));
        // q_j * h_k^-j: coefficients of I_i(X) = q(X / h_k).
        const blst_fr& shift_inv = coset_shifts_and_inverses[cell_indices[i]].second;
        lumora_polynomial::scale_by_powers(
            std::span<const blst_fr>(buffer).first(coset_size), shift_inv,
            std::span<blst_fr>(&interpolated[run][t * coset_size], coset_size));
      }
    });
  };
  blst_fr r;
  lumora_bls12_381::parallel_invoke([&] { r = hash_transcript(transcript); }, interpolate);

  const std::vector<blst_fr> r_powers = lumora_bls12_381::fr_powers(r, n);

  // r^i h_{k_i}^l
  std::vector<blst_fr> weighted_r_powers(n);
  for (size_t i = 0; i < n; ++i) {
    weighted_r_powers[i] = fr_mul(r_powers[i], coset_shifts_pow_coset_size[cell_indices[i]]);
  }

  // One weight per distinct commitment: the sum of r^i over its openings.
  std::vector<blst_fr> weights(row_commitments.size(), blst_fr{});
  for (size_t i = 0; i < n; ++i) {
    blst_fr& weight = weights[commitment_indices[i]];
    blst_fr_add(&weight, &weight, &r_powers[i]);
  }

  // sum r^i I_i(X): tasks add fixed runs of openings, and the runs' sums
  // are added in order (field addition is exact, so any grouping gives the
  // same polynomial).
  const auto interpolation_commitment = [&] {
    std::vector<blst_fr> polynomial;
    if (n > 0) {
      std::vector<blst_fr> partial(runs * coset_size, blst_fr{});
      lumora_bls12_381::parallel_for(size_t{0}, runs, [&](size_t run) {
        blst_fr* sum = &partial[run * coset_size];
        const size_t first = run * OPENINGS_PER_TASK;
        const size_t end = std::min(n, first + OPENINGS_PER_TASK);
        for (size_t i = first; i < end; ++i) {
          const blst_fr* coefficients = &interpolated[run][(i - first) * coset_size];
          for (size_t j = 0; j < coset_size; ++j) {
            const blst_fr term = fr_mul(coefficients[j], r_powers[i]);
            blst_fr_add(&sum[j], &sum[j], &term);
          }
        }
      });
      polynomial.assign(coset_size, blst_fr{});
      for (size_t run = 0; run < runs; ++run) {
        for (size_t j = 0; j < coset_size; ++j) {
          blst_fr_add(&polynomial[j], &polynomial[j], &partial[run * coset_size + j]);
        }
      }
    }
    return verification_key.commit(polynomial);
  };

  // The four combinations are independent of one another.
  std::optional<blst_p1> p1;  // sum r^i pi_i
  std::optional<blst_p1> p2;  // sum r^i h_{k_i}^l pi_i
  std::optional<blst_p1> c;   // sum r^i C_{j_i}
  blst_p1 interpolation;
  lumora_bls12_381::parallel_invoke([&] { p1 = g1_lincomb(proofs, r_powers); },
                                    [&] { p2 = g1_lincomb(proofs, weighted_r_powers); },
                                    [&] { c = g1_lincomb(row_commitments, weights); },
                                    [&] { interpolation = interpolation_commitment(); });
  // Fixed texts: callers match them exactly.
  LUMORA_EXPECT(p1.has_value(), "number of proofs and number of r_powers should be the same");
  LUMORA_EXPECT(p2.has_value(),
                "number of proofs and number of weighted_r_powers should be the same");
  LUMORA_EXPECT(c.has_value(),
                "number of row_commitments and number of weights should be the same");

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
