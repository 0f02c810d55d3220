#pragma once

// The EIP-4844 helpers shared by the single and batch blob operations: the
// per-blob Fiat-Shamir challenge, the random powers that fold a batch into one
// pairing check, and that check.

#include <blst.h>

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "cryptography/kzg_single_open/errors.hpp"
#include "cryptography/kzg_single_open/verifier.hpp"
#include "serialization/serialization.hpp"

namespace eip4844 {

using lumora_serialization::BlobRef;
using lumora_serialization::Bytes48Ref;

inline constexpr char FIAT_SHAMIR_PROTOCOL_DOMAIN[] = "FSBLOBVERIFY_V1_";
inline constexpr char RANDOM_CHALLENGE_KZG_BATCH_DOMAIN[] = "RCKZGBATCH___V1_";
inline constexpr size_t DOMAIN_SEPARATOR_SIZE = 16;  // the text without its terminator
static_assert(sizeof(FIAT_SHAMIR_PROTOCOL_DOMAIN) == DOMAIN_SEPARATOR_SIZE + 1 &&
              sizeof(RANDOM_CHALLENGE_KZG_BATCH_DOMAIN) == DOMAIN_SEPARATOR_SIZE + 1);

// 16 + 16 + 131072 + 48 bytes.
inline constexpr size_t CHALLENGE_TRANSCRIPT_SIZE = 2 * DOMAIN_SEPARATOR_SIZE +
                                                    lumora_serialization::BYTES_PER_BLOB +
                                                    lumora_serialization::BYTES_PER_COMMITMENT;
static_assert(CHALLENGE_TRANSCRIPT_SIZE == 131152);

// Per triple of the batch transcript: commitment, z, y, proof.
inline constexpr size_t BATCH_TRANSCRIPT_ENTRY_SIZE =
    lumora_serialization::BYTES_PER_COMMITMENT + 2 * lumora_serialization::BYTES_PER_FIELD_ELEMENT +
    lumora_serialization::BYTES_PER_PROOF;
inline constexpr size_t BATCH_TRANSCRIPT_HEADER_SIZE = DOMAIN_SEPARATOR_SIZE + 8 + 8;
static_assert(BATCH_TRANSCRIPT_ENTRY_SIZE == 160 && BATCH_TRANSCRIPT_HEADER_SIZE == 32);

// The evaluation point of a blob proof: SHA-256 over the separator, the
// degree bound 4096 as 16 big-endian bytes, the blob and the commitment (the
// caller's bytes as given), reduced mod r.
blst_fr compute_fiat_shamir_challenge(BlobRef blob, Bytes48Ref commitment);

// [1, r, ..., r^(n-1)] for r = SHA-256 of the separator, the domain size and n
// (8 big-endian bytes each) and then commitment i, z_i, y_i and proof i for
// every i, reduced mod r. n = 0 gives an empty list. The four lists must have
// equal length (the process stops otherwise).
std::vector<blst_fr> compute_r_powers(uint64_t domain_size, std::span<const Bytes48Ref> commitments,
                                      std::span<const blst_fr> zs, std::span<const blst_fr> ys,
                                      std::span<const Bytes48Ref> proofs);

// The check of a blob batch once every triple is decoded and has its z and
// y: the openings folded with the powers of the batch challenge, drawn from
// the caller's commitment and proof bytes with the zs and the ys. Entry i of
// each list belongs to triple i; the lists must have equal length.
lumora::Result<void, lumora_single_open::SingleOpenVerifierError> verify_kzg_proof_batch(
    const lumora_single_open::Verifier& verifier, std::span<const Bytes48Ref> commitment_bytes,
    std::span<const blst_p1_affine> commitments, std::span<const blst_fr> zs,
    std::span<const blst_fr> ys, std::span<const Bytes48Ref> proof_bytes,
    std::span<const blst_p1_affine> proofs);

}  // namespace eip4844
