#ifndef KEYQUILL_H
#define KEYQUILL_H

/* libkeyquill: recovery of a secp256k1 public key from a compact recoverable
 * ECDSA signature, through the platform's libsecp256k1. */

#ifdef __cplusplus
extern "C" {
#endif

#ifndef KEYQUILL_API
#if defined(__GNUC__)
#define KEYQUILL_API __attribute__((visibility("default")))
#else
#define KEYQUILL_API
#endif
#endif

/** Recovers the public key that made a signature over a message hash.
 *
 *  Returns: 0 when the key was recovered and written, 1 on any failure.
 *  In:  message_hash: 32 bytes, the hash that was signed (not hashed again).
 *       signature:    64 bytes, compact r || s, each 32 bytes big-endian.
 *       recovery_id:  0 or 1; every other value fails.
 *  Out: output:       65 caller-owned bytes, receives 0x04 || X || Y.
 *
 *  Every failure before serialisation (null pointer, bad recovery id, a
 *  signature that does not parse or yields no key) leaves output untouched.
 *  Safe to call from any number of threads at once, the first calls included.
 *  Despite its name the function takes no Java Native Interface arguments. */
KEYQUILL_API int keyquill_jni(const unsigned char *message_hash, const unsigned char *signature,
                              int recovery_id, unsigned char *output);

#ifdef __cplusplus
}
#endif

#endif /* KEYQUILL_H */
