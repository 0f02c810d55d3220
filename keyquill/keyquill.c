/* libkeyquill: recovery of a secp256k1 public key from a compact recoverable
 * ECDSA signature. All curve work is libsecp256k1's; this file only keeps its
 * context and makes sure no input can reach its illegal-argument callback,
 * whose default aborts the host process. */

#include "keyquill.h"

#include <secp256k1.h>
#include <secp256k1_recovery.h>
#include <stdatomic.h>
#include <stddef.h>

enum { KEYQUILL_PUBKEY_SIZE = 65 };

static _Atomic(secp256k1_context *) ctx;

/* Concurrent first calls may each create a context; the first to publish it
 * wins and the others destroy their own. This keeps creation lock-free and
 * lets a failed creation be retried by the next call. */
static secp256k1_context *context_get(void) {
  secp256k1_context *current = atomic_load_explicit(&ctx, memory_order_acquire);
  if (current != NULL) {
    return current;
  }
  secp256k1_context *created = secp256k1_context_create(SECP256K1_CONTEXT_VERIFY);
  if (created == NULL) {
    return NULL;
  }
  if (atomic_compare_exchange_strong_explicit(&ctx, &current, created, memory_order_acq_rel,
                                              memory_order_acquire)) {
    return created;
  }
  secp256k1_context_destroy(created);
  return current;
}

__attribute__((destructor)) static void cleanup_context(void) {
  secp256k1_context *current = atomic_exchange_explicit(&ctx, NULL, memory_order_acq_rel);
  if (current != NULL) {
    secp256k1_context_destroy(current);
  }
}

int keyquill_jni(const unsigned char *message_hash, const unsigned char *signature, int recovery_id,
                 unsigned char *output) {
  /* The context comes first so that even a call with bad arguments leaves it created. */
  const secp256k1_context *context = context_get();
  if (context == NULL) {
    return 1;
  }
  if (message_hash == NULL || signature == NULL) {
    return 1;
  }
  if (output == NULL) {
    return 1;
  }
  /* The compact format also allows ids 2 and 3 (R's x coordinate is r + n); we
   * refuse them, and a negative id would make libsecp256k1 abort. */
  if ((unsigned int)recovery_id > 1u) {
    return 1;
  }

  secp256k1_ecdsa_recoverable_signature parsed;
  secp256k1_pubkey pubkey;
  size_t output_length = KEYQUILL_PUBKEY_SIZE;
  if (secp256k1_ecdsa_recoverable_signature_parse_compact(context, &parsed, signature,
                                                          recovery_id) != 1) {
    return 1;
  }
  if (secp256k1_ecdsa_recover(context, &pubkey, &parsed, message_hash) != 1) {
    return 1;
  }
  if (secp256k1_ec_pubkey_serialize(context, output, &output_length, &pubkey,
                                    SECP256K1_EC_UNCOMPRESSED) != 1) {
    return 1;
  }
  return output_length == KEYQUILL_PUBKEY_SIZE ? 0 : 1;
}
