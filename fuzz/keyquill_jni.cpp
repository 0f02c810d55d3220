// keyquill_jni on any hash, signature and recovery id. It returns 0 or 1,
// writes nothing when it returns 1, and agrees with libsecp256k1 called
// directly; a signature made here with a fuzzed key recovers that key.

#include <fuzzer/FuzzedDataProvider.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "keyquill.h"

namespace {

using Key = std::array<unsigned char, 65>;
constexpr unsigned char MARK = 0xa5;

// Aborting makes libFuzzer record the input as a crash.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "keyquill fuzz: %s\n", what);
  std::abort();
}

// A function-local static creates the context on first use and keeps it for the process; the flags
// allow both signing and recovery.
const secp256k1_context* reference() {
  static secp256k1_context* ctx =
      secp256k1_context_create(SECP256K1_CONTEXT_SIGN | SECP256K1_CONTEXT_VERIFY);
  return ctx;
}

// What keyquill_jni must return for these inputs, by libsecp256k1 directly.
bool expected_key(const unsigned char* hash, const unsigned char* signature, int recovery_id,
                  Key& key) {
  // The oracle treats every id other than 0 and 1 as unrecoverable, 2 and 3 included.
  if (recovery_id != 0 && recovery_id != 1) return false;
  secp256k1_ecdsa_recoverable_signature parsed;
  if (!secp256k1_ecdsa_recoverable_signature_parse_compact(reference(), &parsed, signature,
                                                           recovery_id)) {
    return false;
  }
  secp256k1_pubkey pubkey;
  if (!secp256k1_ecdsa_recover(reference(), &pubkey, &parsed, hash)) return false;
  // length goes in as the buffer size and comes back as the bytes written; the uncompressed form
  // must fill all 65.
  size_t length = key.size();
  return secp256k1_ec_pubkey_serialize(reference(), key.data(), &length, &pubkey,
                                       SECP256K1_EC_UNCOMPRESSED) &&
         length == key.size();
}

// ConsumeBytes returns fewer bytes once the input runs out; zero padding keeps every buffer at
// exactly its size.
std::vector<unsigned char> exactly(FuzzedDataProvider& data, size_t size) {
  std::vector<unsigned char> bytes = data.ConsumeBytes<unsigned char>(size);
  bytes.resize(size, 0);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<unsigned char> hash = exactly(data, 32);
  std::vector<unsigned char> signature = exactly(data, 64);
  // The range -2..4 covers the valid ids, 2 and 3, and values just outside on both sides; one
  // input in eight takes any int instead.
  int recovery_id = data.ConsumeIntegralInRange<int>(-2, 4);
  if (data.ConsumeIntegralInRange<int>(0, 7) == 0) recovery_id = data.ConsumeIntegral<int>();

  // Half of the inputs sign the hash with a fuzzed key first.
  Key signer{};
  bool signed_here = false;
  const std::vector<unsigned char> secret = exactly(data, 32);
  // The secret is consumed whether or not it is used, and only a key that libsecp256k1 accepts
  // signs.
  if (data.ConsumeBool() && secp256k1_ec_seckey_verify(reference(), secret.data())) {
    secp256k1_ecdsa_recoverable_signature sig;
    secp256k1_pubkey pubkey;
    size_t length = signer.size();
    // Serializing overwrites signature and recovery_id, so the call below checks the freshly
    // signed pair.
    if (!secp256k1_ecdsa_sign_recoverable(reference(), &sig, hash.data(), secret.data(), nullptr,
                                          nullptr) ||
        !secp256k1_ecdsa_recoverable_signature_serialize_compact(reference(), signature.data(),
                                                                 &recovery_id, &sig) ||
        !secp256k1_ec_pubkey_create(reference(), &pubkey, secret.data()) ||
        !secp256k1_ec_pubkey_serialize(reference(), signer.data(), &length, &pubkey,
                                       SECP256K1_EC_UNCOMPRESSED)) {
      fail("signing with a valid key failed");
    }
    // libsecp256k1 only makes ids 0 and 1 (2 and 3 need r >= n, which no
    // practical signature has).
    signed_here = recovery_id == 0 || recovery_id == 1;
  }

  Key out;
  // Every byte that is still MARK after a refused call shows that nothing was written.
  out.fill(MARK);
  const int result = keyquill_jni(hash.data(), signature.data(), recovery_id, out.data());
  Key expected;
  const bool recoverable = expected_key(hash.data(), signature.data(), recovery_id, expected);
  if (result != 0 && result != 1) fail("result is neither 0 nor 1");
  // A result of 1 is a refusal: the oracle must refuse too, and the output must be untouched.
  if (result == 1) {
    if (recoverable) fail("a recoverable signature was refused");
    if (std::any_of(out.begin(), out.end(), [](unsigned char b) { return b != MARK; })) {
      fail("output written on failure");
    }
    if (signed_here) fail("a fresh signature was refused");
    return 0;
  }
  if (!recoverable) fail("an unrecoverable signature was accepted");
  if (out != expected) fail("key differs from libsecp256k1's");
  if (signed_here && out != signer) fail("recovered key is not the signer's");
  // Each pointer is replaced with null in turn, and every such call must be refused.
  if (keyquill_jni(nullptr, signature.data(), recovery_id, out.data()) != 1 ||
      keyquill_jni(hash.data(), nullptr, recovery_id, out.data()) != 1 ||
      keyquill_jni(hash.data(), signature.data(), recovery_id, nullptr) != 1) {
    fail("a null pointer was accepted");
  }
  return 0;
}
