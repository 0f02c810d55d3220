/*
 * Load-time choice between the two builds of blst.
 *
 * blst 0.3.10 has no run-time dispatch: built with __ADX__ it executes MULX
 * and ADCX/ADOX unconditionally and dies with an illegal instruction on
 * processors without them; built portable it is 11-22% slower everywhere.
 * So both builds are linked, each with its symbols prefixed, and the
 * generated blst_dispatch_table.inc defines every public blst_* function as
 * a tail call through lumora_blst_active, a pointer to one of two tables of
 * function pointers. The probe below points it at the ADX table once, when
 * the library is loaded. Until then it points at the portable table, so an
 * early caller is merely slower.
 */

#include "cryptography/bls12_381/blst_dispatch.h"

#ifndef LUMORA_BLST_SINGLE_COPY
#include "blst_dispatch_table.inc"
#endif

#if defined(__x86_64__) || defined(_M_X64)
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

/* regs = {eax, ebx, ecx, edx}; all zero when the leaf is beyond the maximum. */
static void cpuid_leaf(unsigned leaf, unsigned subleaf, unsigned regs[4]) {
#if defined(_MSC_VER) && !defined(__clang__)
  int r[4];
  __cpuid(r, 0);
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  if ((unsigned)r[0] < leaf) return;
  __cpuidex(r, (int)leaf, (int)subleaf);
  for (int i = 0; i < 4; i++) regs[i] = (unsigned)r[i];
#else
  if (!__get_cpuid_count(leaf, subleaf, &regs[0], &regs[1], &regs[2], &regs[3]))
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
#endif
}

/* The ADX build needs MULX (BMI2) and ADCX/ADOX (ADX); its SHA-256 also uses
   SSSE3, which every such processor has, but a hypervisor may mask flags
   one by one. */
static bool processor_runs_adx_copy(void) {
  unsigned leaf1[4], leaf7[4];
  cpuid_leaf(1, 0, leaf1);
  cpuid_leaf(7, 0, leaf7);
  const bool ssse3 = (leaf1[2] >> 9) & 1;
  const bool bmi2 = (leaf7[1] >> 8) & 1;
  const bool adx = (leaf7[1] >> 19) & 1;
  return ssse3 && bmi2 && adx;
}
#else
static bool processor_runs_adx_copy(void) { return false; }
#endif

static bool adx_supported;

static void select_copy(bool portable) {
#ifndef LUMORA_BLST_SINGLE_COPY
  lumora_blst_active =
      (adx_supported && !portable) ? &lumora_blst_adx_table : &lumora_blst_portable_table;
#else
  (void)portable;
#endif
}

static void probe(void) {
#ifndef LUMORA_BLST_SINGLE_COPY
  adx_supported = processor_runs_adx_copy();
#else
  (void)processor_runs_adx_copy;
#endif
  select_copy(false);
}

#if defined(_MSC_VER) && !defined(__clang__)
#pragma section(".CRT$XCU", read)
__declspec(allocate(".CRT$XCU")) void (*lumora_blst_probe_entry)(void) = probe;
#pragma comment(linker, "/include:lumora_blst_probe_entry")
#else
__attribute__((constructor)) static void probe_at_load(void) { probe(); }
#endif

bool lumora_blst_adx_supported(void) { return adx_supported; }

bool lumora_blst_using_adx(void) {
#ifndef LUMORA_BLST_SINGLE_COPY
  return lumora_blst_active == &lumora_blst_adx_table;
#else
  return false;
#endif
}

void lumora_blst_select_portable(bool portable) { select_copy(portable); }
