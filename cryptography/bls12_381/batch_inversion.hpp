#pragma once

// Montgomery's simultaneous inversion, written once for the scalar field
// (blst_fr) and the base field (blst_fp).

#include <blst.h>

#include <span>
#include <vector>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"

namespace lumora_bls12_381 {

template <class F>
struct FieldOps;

template <>
struct FieldOps<blst_fr> {
  static blst_fr one() { return fr_one(); }
  static void mul(blst_fr* out, const blst_fr* a, const blst_fr* b) { blst_fr_mul(out, a, b); }
  static void inverse(blst_fr* out, const blst_fr* a) { blst_fr_eucl_inverse(out, a); }
  static bool is_zero(const blst_fr& a) { return fr_is_zero(a); }
};

template <>
struct FieldOps<blst_fp> {
  static blst_fp one() {
    const uint64_t limbs[6] = {1, 0, 0, 0, 0, 0};
    blst_fp out;
    blst_fp_from_uint64(&out, limbs);
    return out;
  }
  static void mul(blst_fp* out, const blst_fp* a, const blst_fp* b) { blst_fp_mul(out, a, b); }
  static void inverse(blst_fp* out, const blst_fp* a) { blst_fp_eucl_inverse(out, a); }
  static bool is_zero(const blst_fp& a) {
    return (a.l[0] | a.l[1] | a.l[2] | a.l[3] | a.l[4] | a.l[5]) == 0;
  }
};

// Replaces every value by its inverse with one field inversion. A zero among
// the values stops the process.
template <class F>
void batch_inverse(std::span<F> values, std::vector<F>& scratch) {
  using Ops = FieldOps<F>;
  const size_t n = values.size();
  if (n == 0) return;
  scratch.clear();
  scratch.reserve(n);
  F acc = Ops::one();
  for (const F& v : values) {
    Ops::mul(&acc, &acc, &v);
    scratch.push_back(acc);
  }
  if (Ops::is_zero(acc)) {
    // Fixed text: callers match it exactly.
    lumora::stop_not_equal("guaranteed to be non-zero since we filtered out zero field elements",
                           "0", "1");
  }
  F t;
  Ops::inverse(&t, &acc);
  for (size_t i = n; i-- > 0;) {
    F new_t;
    Ops::mul(&new_t, &t, &values[i]);
    if (i == 0) {
      values[i] = t;
    } else {
      Ops::mul(&values[i], &t, &scratch[i - 1]);
    }
    t = new_t;
  }
}

template <class F>
void batch_inverse(std::span<F> values) {
  std::vector<F> scratch;
  batch_inverse(values, scratch);
}

}  // namespace lumora_bls12_381
