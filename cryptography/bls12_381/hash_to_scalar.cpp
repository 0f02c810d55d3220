#include "cryptography/bls12_381/hash_to_scalar.hpp"

#include <openssl/evp.h>

#include <cstddef>

#include "common/stop.hpp"

namespace lumora_bls12_381 {

namespace {

void check(bool ok) {
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(ok, "infallible: SHA-256 digest failed");
}

}  // namespace

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  check(ctx_ != nullptr && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1);
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::update(std::span<const uint8_t> bytes) {
  check(EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) == 1);
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest;
  unsigned int digest_len = 0;
  check(EVP_DigestFinal_ex(ctx_, digest.data(), &digest_len) == 1 && digest_len == digest.size());
  return digest;
}

Sha256Digest sha256(std::span<const uint8_t> bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.finish();
}

blst_fr reduce_bytes_to_scalar_bias(const std::array<uint8_t, 32>& bytes) {
  blst_scalar wide;
  blst_scalar_from_bendian(&wide, bytes.data());
  // Montgomery multiplication by R^2 reduces the whole 256-bit value mod r.
  blst_fr out;
  blst_fr_from_scalar(&out, &wide);
  // Volatile stores: the temporary is dead, so plain stores could be dropped.
  volatile uint8_t* wipe = wide.b;
  for (size_t i = 0; i < sizeof(wide.b); ++i) wipe[i] = 0;
  return out;
}

}  // namespace lumora_bls12_381
