/* Hosts load and unload the shipped libraries at run time; a JVM does so when
 * the class loader that loaded one is collected. This program opens, uses and
 * closes each library more than once, everything through dlopen and dlsym,
 * and must go on running afterwards.
 *
 * libjava_lumora must stay mapped after dlclose: oneTBB's workers outlive
 * every call, and unmapping the code they run (ours or libtbb's) kills the
 * process. libkeyquill starts no thread and must really unload. */

#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "lumora.h"
#include "testing/keyquill_vector.h"

static int failures;

#define CHECK(condition, ...)                                       \
  do {                                                              \
    if (!(condition)) {                                             \
      fprintf(stderr, "%s:%d: check failed: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);                                 \
      fputc('\n', stderr);                                          \
      ++failures;                                                   \
    }                                                               \
  } while (0)

static void *resolve(void *handle, const char *name) {
  void *symbol = dlsym(handle, name);
  CHECK(symbol != NULL, "dlsym %s: %s", name, dlerror());
  return symbol;
}

/* The export's own type, from the header. */
#define RESOLVE(handle, name) ((__typeof__(&name))resolve(handle, #name))

static void sleep_ms(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, NULL);
}

/* Whether the library at path is still mapped in the process. */
static bool still_loaded(const char *path) {
  void *handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle == NULL) return false;
  dlclose(handle);
  return true;
}

static bool ok(CResult result, void (*free_message)(char *), const char *what) {
  CHECK(result.status == CResultStatus_Ok, "%s: %s", what,
        result.error_msg != NULL ? result.error_msg : "(no message)");
  free_message(result.error_msg);
  return result.status == CResultStatus_Ok;
}

static uint8_t blob[LUMORA_BYTES_PER_BLOB];

/* Opens libjava_lumora, commits to the blob and proves and verifies the
 * commitment on a new context, then frees the context and closes the
 * library. The commitment is written to commitment. */
static void lumora_round(bool use_precomp, uint8_t commitment[LUMORA_BYTES_PER_COMMITMENT]) {
  memset(commitment, 0, LUMORA_BYTES_PER_COMMITMENT);
  void *handle = dlopen(LUMORA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  CHECK(handle != NULL, "dlopen: %s", dlerror());
  if (handle == NULL) return;

  __typeof__(&lumora_das_context_new) context_new = RESOLVE(handle, lumora_das_context_new);
  __typeof__(&lumora_das_context_free) context_free = RESOLVE(handle, lumora_das_context_free);
  __typeof__(&lumora_free_error_message) free_message = RESOLVE(handle, lumora_free_error_message);
  __typeof__(&lumora_blob_to_kzg_commitment) commit =
      RESOLVE(handle, lumora_blob_to_kzg_commitment);
  __typeof__(&lumora_compute_blob_kzg_proof) prove = RESOLVE(handle, lumora_compute_blob_kzg_proof);
  __typeof__(&lumora_verify_blob_kzg_proof) verify = RESOLVE(handle, lumora_verify_blob_kzg_proof);
  if (context_new && context_free && free_message && commit && prove && verify) {
    DASContext *ctx = context_new(use_precomp);
    uint8_t proof[LUMORA_BYTES_PER_PROOF];
    uint8_t infinity[LUMORA_BYTES_PER_PROOF] = {0xc0};
    bool verified = false;
    if (ok(commit(ctx, blob, commitment), free_message, "commitment") &&
        ok(prove(ctx, blob, commitment, proof), free_message, "proof")) {
      CHECK(memcmp(commitment, infinity, sizeof infinity) != 0, "commitment at infinity");
      if (ok(verify(ctx, blob, commitment, proof, &verified), free_message, "verify")) {
        CHECK(verified, "the blob's own proof fails");
      }
      verified = true;
      if (ok(verify(ctx, blob, commitment, infinity, &verified), free_message, "verify")) {
        CHECK(!verified, "the point at infinity passes as the blob's proof");
      }
    }
    context_free(ctx);
  }

  CHECK(dlclose(handle) == 0, "dlclose: %s", dlerror());
  CHECK(still_loaded(LUMORA_LIBRARY_PATH), "dlclose unmapped libjava_lumora");
}

typedef int (*KeyquillFn)(const unsigned char *, const unsigned char *, int, unsigned char *);

/* Opens libkeyquill, recovers the key (its first call creates the secp256k1
 * context), closes it: its finaliser destroys the context and the library is
 * gone, so the next round starts from scratch. */
static void keyquill_round(void) {
  CHECK(!still_loaded(KEYQUILL_LIBRARY_PATH), "libkeyquill loaded before dlopen");
  void *handle = dlopen(KEYQUILL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  CHECK(handle != NULL, "dlopen: %s", dlerror());
  if (handle == NULL) return;
  KeyquillFn recover = (KeyquillFn)resolve(handle, "keyquill_jni");
  if (recover != NULL) {
    unsigned char key[65];
    memset(key, 0xa5, sizeof key);
    CHECK(recover(KEYQUILL_VECTOR_HASH, KEYQUILL_VECTOR_SIGNATURE, KEYQUILL_VECTOR_RECOVERY_ID,
                  key) == 0,
          "keyquill_jni failed");
    CHECK(memcmp(key, KEYQUILL_VECTOR_KEY, sizeof key) == 0, "keyquill_jni recovered another key");
  }
  CHECK(dlclose(handle) == 0, "dlclose: %s", dlerror());
  CHECK(!still_loaded(KEYQUILL_LIBRARY_PATH), "libkeyquill still mapped after dlclose");
}

int main(void) {
  /* Field elements below 2^16: canonical, and a commitment off infinity. */
  for (size_t i = 0; i < LUMORA_BYTES_PER_BLOB / LUMORA_BYTES_PER_FIELD_ELEMENT; ++i) {
    blob[i * LUMORA_BYTES_PER_FIELD_ELEMENT + 30] = (uint8_t)(i >> 8);
    blob[i * LUMORA_BYTES_PER_FIELD_ELEMENT + 31] = (uint8_t)(i * 7 + 1);
  }

  uint8_t with_tables[LUMORA_BYTES_PER_COMMITMENT];
  uint8_t without_tables[LUMORA_BYTES_PER_COMMITMENT];
  lumora_round(true, with_tables);
  lumora_round(false, without_tables);
  CHECK(memcmp(with_tables, without_tables, sizeof with_tables) == 0,
        "the commitment depends on the tables");

  keyquill_round();
  keyquill_round();

  /* Leave the pool's workers time to run after the last close, then reopen. */
  sleep_ms(200);
  uint8_t reopened[LUMORA_BYTES_PER_COMMITMENT];
  lumora_round(false, reopened);
  CHECK(memcmp(with_tables, reopened, sizeof reopened) == 0,
        "the reopened library commits otherwise");
  sleep_ms(200);

  printf("%s: %d failed checks\n", failures == 0 ? "passed" : "FAILED", failures);
  return failures == 0 ? 0 : 1;
}
