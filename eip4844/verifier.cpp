/*
 * Builds the two EIP-4844 Fiat-Shamir transcripts in buffers sized exactly in advance and hashes
 * each to a scalar. The per-blob challenge covers the separator, the degree bound, the blob and
 * the commitment; the batch challenge's powers weight each triple. put and put_be64 write at a
 * cursor and return it advanced, so the calls chain, and a check after the last write catches any
 * mismatch between the layout and the size constants. verify_kzg_proof_batch draws the powers from
 * the caller's raw bytes, then passes them with the decoded points to the single-open verifier.
 */
#include "eip4844/verifier.hpp"

#include <array>
#include <cstring>
#include <limits>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/hash_to_scalar.hpp"

namespace eip4844 {

namespace {

using lumora_serialization::FIELD_ELEMENTS_PER_BLOB;

// Returns the cursor just past the eight bytes written.
uint8_t* put_be64(uint8_t* out, uint64_t value) {
  for (int i = 7; i >= 0; --i) *out++ = static_cast<uint8_t>(value >> (8 * i));
  return out;
}

uint8_t* put(uint8_t* out, std::span<const uint8_t> bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// SHA-256 of the whole transcript, reduced to a scalar by the library routine. The tests compare
// the result against plain subtraction of r.
blst_fr hash_to_scalar(std::span<const uint8_t> transcript) {
  return lumora_bls12_381::reduce_bytes_to_scalar_bias(lumora_bls12_381::sha256(transcript));
}

}  // namespace

blst_fr compute_fiat_shamir_challenge(BlobRef blob, Bytes48Ref commitment) {
  std::vector<uint8_t> transcript(CHALLENGE_TRANSCRIPT_SIZE);
  uint8_t* out = transcript.data();
  out = put(out, std::span(reinterpret_cast<const uint8_t*>(FIAT_SHAMIR_PROTOCOL_DOMAIN),
                           DOMAIN_SEPARATOR_SIZE));
  // The degree bound as a 128-bit big-endian integer: a zero high half.
  out = put_be64(out, 0);
  out = put_be64(out, FIELD_ELEMENTS_PER_BLOB);
  out = put(out, blob);
  out = put(out, commitment);
  // Stops the process unless the writes filled exactly the 131152 bytes allocated.
  LUMORA_ASSERT(out == transcript.data() + transcript.size());
  return hash_to_scalar(transcript);
}

std::vector<blst_fr> compute_r_powers(uint64_t domain_size, std::span<const Bytes48Ref> commitments,
                                      std::span<const blst_fr> zs, std::span<const blst_fr> ys,
                                      std::span<const Bytes48Ref> proofs) {
  const size_t n = commitments.size();
  LUMORA_ASSERT(zs.size() == n && ys.size() == n && proofs.size() == n);
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(n <= (std::numeric_limits<size_t>::max() - BATCH_TRANSCRIPT_HEADER_SIZE) /
                         BATCH_TRANSCRIPT_ENTRY_SIZE,
                "capacity overflow");
  // For example, n = 3 gives 32 + 480 = 512 bytes.
  const size_t size = BATCH_TRANSCRIPT_HEADER_SIZE + BATCH_TRANSCRIPT_ENTRY_SIZE * n;

  std::vector<uint8_t> transcript(size);
  uint8_t* out = transcript.data();
  out = put(out, std::span(reinterpret_cast<const uint8_t*>(RANDOM_CHALLENGE_KZG_BATCH_DOMAIN),
                           DOMAIN_SEPARATOR_SIZE));
  out = put_be64(out, domain_size);
  out = put_be64(out, n);
  for (size_t i = 0; i < n; ++i) {
    out = put(out, commitments[i]);
    out = put(out, lumora_serialization::serialize_scalar(zs[i]));
    out = put(out, lumora_serialization::serialize_scalar(ys[i]));
    out = put(out, proofs[i]);
  }
  lumora::assert_eq(static_cast<size_t>(out - transcript.data()), size);

  // Returns 1, r, ..., r^(n-1) for the hashed r. n = 0 yields an empty list.
  return lumora_bls12_381::fr_powers(hash_to_scalar(transcript), n);
}

lumora::Result<void, lumora_single_open::SingleOpenVerifierError> verify_kzg_proof_batch(
    const lumora_single_open::Verifier& verifier, std::span<const Bytes48Ref> commitment_bytes,
    std::span<const blst_p1_affine> commitments, std::span<const blst_fr> zs,
    std::span<const blst_fr> ys, std::span<const Bytes48Ref> proof_bytes,
    std::span<const blst_p1_affine> proofs) {
  // The transcript's domain size comes from the verifier's domain, and the commitments and proofs
  // enter as the caller's bytes, not as the decoded points.
  const std::vector<blst_fr> r_powers =
      compute_r_powers(verifier.domain.size(), commitment_bytes, zs, ys, proof_bytes);
  return verifier.verify_kzg_proof_batch(commitments, zs, ys, proofs, r_powers);
}

}  // namespace eip4844
