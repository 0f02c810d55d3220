#ifndef LUMORA_BLST_DISPATCH_H
#define LUMORA_BLST_DISPATCH_H

/*
 * blst is linked twice: once with its MULX/ADX multiplication code and once
 * with code every x86-64 processor runs. Each blst_* function forwards to
 * the copy picked once, when the library is loaded, from cpuid. Calls made
 * before that (from other load-time code) go to the portable copy.
 *
 * The functions below exist for tests that compare the two copies. They are
 * hidden: never part of the shared library's interface. Switching is not
 * synchronised with calls on other threads; switch only while nothing else
 * runs blst.
 */

#include <stdbool.h>

#if defined(__GNUC__) && !defined(_WIN32)
#define LUMORA_BLST_DISPATCH_API __attribute__((visibility("hidden")))
#else
#define LUMORA_BLST_DISPATCH_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* True when the processor can run the ADX copy (ADX, BMI2 and SSSE3). */
LUMORA_BLST_DISPATCH_API bool lumora_blst_adx_supported(void);

/* True when blst_* calls currently go to the ADX copy. */
LUMORA_BLST_DISPATCH_API bool lumora_blst_using_adx(void);

/* portable = true: send calls to the portable copy. false: back to the
   load-time choice (the ADX copy when supported). */
LUMORA_BLST_DISPATCH_API void lumora_blst_select_portable(bool portable);

#ifdef __cplusplus
}
#endif

#endif
