/* Recovers the key of a known signature through the installed libkeyquill. */
#include <keyquill.h>
#include <stdio.h>
#include <string.h>

#include "testing/keyquill_vector.h"

int main(void) {
  unsigned char key[65] = {0};
  if (keyquill_jni(KEYQUILL_VECTOR_HASH, KEYQUILL_VECTOR_SIGNATURE, KEYQUILL_VECTOR_RECOVERY_ID,
                   key) != 0 ||
      memcmp(key, KEYQUILL_VECTOR_KEY, sizeof key) != 0) {
    fprintf(stderr, "keyquill_jni did not recover the expected key\n");
    return 1;
  }
  puts("keyquill: recovered the expected key");
  return 0;
}
