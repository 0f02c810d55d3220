#pragma once

// The two steps of every Fiat-Shamir challenge: SHA-256 of a transcript,
// then the digest reduced to a scalar.

#include <blst.h>

#include <array>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

namespace lumora_bls12_381 {

using Sha256Digest = std::array<uint8_t, 32>;

// SHA-256 over OpenSSL's EVP interface, fed in pieces, so that a transcript
// written in parts is hashed without joining them. OpenSSL failing here is a
// broken invariant: the process stops.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const uint8_t> bytes);
  // The digest of everything given so far; call once.
  Sha256Digest finish();

 private:
  evp_md_ctx_st* ctx_;
};

Sha256Digest sha256(std::span<const uint8_t> bytes);

// int.from_bytes(bytes, big-endian) mod r. Slightly biased for uniform input,
// which the name records; used only for Fiat-Shamir challenges.
blst_fr reduce_bytes_to_scalar_bias(const std::array<uint8_t, 32>& bytes);

}  // namespace lumora_bls12_381
