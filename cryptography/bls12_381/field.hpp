#pragma once

// Small value helpers over blst's scalar-field, G1 and G2 types, shared by
// every component. Field elements stay in blst's Montgomery form throughout.

#include <blst.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumora_bls12_381 {

using Scalar = blst_fr;

inline blst_fr fr_zero() { return blst_fr{}; }

inline blst_fr fr_from_u64(uint64_t v) {
  const uint64_t limbs[4] = {v, 0, 0, 0};
  blst_fr out;
  blst_fr_from_uint64(&out, limbs);
  return out;
}

inline blst_fr fr_one() { return fr_from_u64(1); }

// Compares stored (Montgomery) representations, which are canonical.
inline bool fr_eq(const blst_fr& a, const blst_fr& b) {
  return std::memcmp(&a, &b, sizeof(blst_fr)) == 0;
}

inline bool fr_is_zero(const blst_fr& a) { return (a.l[0] | a.l[1] | a.l[2] | a.l[3]) == 0; }

inline blst_fr fr_add(const blst_fr& a, const blst_fr& b) {
  blst_fr out;
  blst_fr_add(&out, &a, &b);
  return out;
}

inline blst_fr fr_sub(const blst_fr& a, const blst_fr& b) {
  blst_fr out;
  blst_fr_sub(&out, &a, &b);
  return out;
}

inline blst_fr fr_mul(const blst_fr& a, const blst_fr& b) {
  blst_fr out;
  blst_fr_mul(&out, &a, &b);
  return out;
}

inline blst_fr fr_neg(const blst_fr& a) {
  blst_fr out;
  blst_fr_cneg(&out, &a, true);
  return out;
}

// Inverse by blst_fr_eucl_inverse; zero maps to zero (callers that care test first).
inline blst_fr fr_inverse(const blst_fr& a) {
  blst_fr out;
  blst_fr_eucl_inverse(&out, &a);
  return out;
}

// base^exp by square-and-multiply over all 64 bits of exp, most significant first.
inline blst_fr fr_pow(const blst_fr& base, uint64_t exp) {
  blst_fr acc = fr_one();
  for (int bit = 63; bit >= 0; --bit) {
    blst_fr_sqr(&acc, &acc);
    if ((exp >> bit) & 1) blst_fr_mul(&acc, &acc, &base);
  }
  return acc;
}

// [1, base, base^2, ..., base^(count-1)]: the running products, in order.
inline std::vector<blst_fr> fr_powers(const blst_fr& base, size_t count) {
  std::vector<blst_fr> powers;
  powers.reserve(count);
  if (count == 0) return powers;
  powers.push_back(fr_one());
  for (size_t i = 1; i < count; ++i) powers.push_back(fr_mul(powers.back(), base));
  return powers;
}

inline constexpr size_t SCALAR_BITS = 255;
inline constexpr size_t SCALAR_BYTES = 32;

// Canonical integer of a field element as SCALAR_BYTES little-endian bytes at
// `out`: the form in which blst multiplies points by scalars.
inline void fr_write_le_bytes(uint8_t* out, const blst_fr& a) {
  uint64_t limbs[4];
  blst_uint64_from_fr(limbs, &a);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, limbs, SCALAR_BYTES);
  } else {
    for (size_t i = 0; i < 4; ++i) {
      for (size_t j = 0; j < 8; ++j) out[8 * i + j] = static_cast<uint8_t>(limbs[i] >> (8 * j));
    }
  }
}

inline std::array<uint8_t, SCALAR_BYTES> fr_to_le_bytes(const blst_fr& a) {
  std::array<uint8_t, SCALAR_BYTES> out;
  fr_write_le_bytes(out.data(), a);
  return out;
}

// Canonical integer of a field element as 32 big-endian bytes (the wire form).
inline std::array<uint8_t, 32> fr_to_be_bytes(const blst_fr& a) {
  uint64_t limbs[4];
  blst_uint64_from_fr(limbs, &a);
  std::array<uint8_t, 32> out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 8; ++j) out[31 - (8 * i + j)] = static_cast<uint8_t>(limbs[i] >> (8 * j));
  }
  return out;
}

inline blst_p1 p1_identity() { return blst_p1{}; }
inline blst_p1_affine p1_affine_identity() { return blst_p1_affine{}; }

inline blst_p1 p1_from_affine(const blst_p1_affine& a) {
  blst_p1 out;
  blst_p1_from_affine(&out, &a);
  return out;
}

inline blst_p1_affine p1_to_affine(const blst_p1& p) {
  blst_p1_affine out;
  blst_p1_to_affine(&out, &p);
  return out;
}

// -q; the point at infinity stays as it is.
inline blst_p2_affine p2_affine_neg(blst_p2_affine q) {
  if (!blst_p2_affine_is_inf(&q)) blst_fp2_cneg(&q.y, &q.y, true);
  return q;
}

// scalar * point over 255 bits, the scalar as its canonical integer.
inline blst_p1 p1_mult(const blst_p1& p, const blst_fr& scalar) {
  const auto bytes = fr_to_le_bytes(scalar);
  blst_p1 out;
  blst_p1_mult(&out, &p, bytes.data(), SCALAR_BITS);
  return out;
}

}  // namespace lumora_bls12_381
