/*
 * Checks whether e(p1, q1) * e(p2, q2) is one, with each G2 operand's Miller-loop lines computed
 * once in PreparedG2. multi_pairings runs one Miller loop per pair, multiplies the results and
 * applies one final exponentiation. It then compares every limb with one.
 */
#include "cryptography/bls12_381/pairings.hpp"

#include <cstdint>
#include <cstring>

namespace lumora_bls12_381 {

PreparedG2::PreparedG2(const blst_p2_affine& q) {
  // An infinite q keeps lines empty and infinity true, and miller_loop then returns one for that
  // pair.
  if (blst_p2_affine_is_inf(&q)) return;
  lines.assign(68, blst_fp6{});
  blst_precompute_lines(lines.data(), &q);
  infinity = false;
}

namespace {

blst_fp12 miller_loop(const blst_p1_affine& p, const PreparedG2& q) {
  if (q.infinity || blst_p1_affine_is_inf(&p)) return *blst_fp12_one();
  blst_fp12 out;
  blst_miller_loop_lines(&out, q.lines.data(), &p);
  return out;
}

// Every limb is compared; the verdict is formed only after the last one.
bool fp12_is_one_no_early_exit(const blst_fp12& value) {
  constexpr size_t LIMBS = sizeof(blst_fp12) / sizeof(uint64_t);
  uint64_t a[LIMBS];
  uint64_t b[LIMBS];
  std::memcpy(a, &value, sizeof(a));
  std::memcpy(b, blst_fp12_one(), sizeof(b));
  uint64_t diff = 0;
  for (size_t i = 0; i < LIMBS; ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}

}  // namespace

bool multi_pairings(const blst_p1_affine& p1, const PreparedG2& q1, const blst_p1_affine& p2,
                    const PreparedG2& q2) {
  const blst_fp12 f1 = miller_loop(p1, q1);
  const blst_fp12 f2 = miller_loop(p2, q2);
  blst_fp12 product;
  // Multiplying before exponentiating means one final exponentiation serves both pairs.
  blst_fp12_mul(&product, &f1, &f2);
  blst_fp12 result;
  blst_final_exp(&result, &product);
  return fp12_is_one_no_early_exit(result);
}

}  // namespace lumora_bls12_381
