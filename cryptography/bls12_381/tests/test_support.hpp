#pragma once

// Helpers shared by this directory's tests: reproducible scalars and points
// and slow-but-obvious reference computations.

#include <blst.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "testing/random_scalars.hpp"

namespace lumora_bls12_381::testing {

// r - 1 as canonical limbs, least significant first.
inline constexpr std::array<uint64_t, 4> R_MINUS_ONE = {0xffffffff00000000, 0x53bda402fffe5bfe,
                                                        0x3339d80809a1d805, 0x73eda753299d7d48};

inline blst_fr fr_from_limbs(const std::array<uint64_t, 4>& limbs) {
  blst_fr out;
  blst_fr_from_uint64(&out, limbs.data());
  return out;
}

// Full-width field elements: 256 random bits reduced mod r.
using lumora_testing::random_scalars;

inline blst_p1 g1_times(uint64_t k) { return p1_mult(*blst_p1_generator(), fr_from_u64(k)); }

inline blst_p1_affine g1_affine_times(uint64_t k) { return p1_to_affine(g1_times(k)); }

// Random multiples of the generator, affine.
inline std::vector<blst_p1_affine> random_points(size_t n, uint64_t seed) {
  std::vector<blst_p1_affine> out;
  out.reserve(n);
  for (const blst_fr& s : random_scalars(n, seed)) {
    out.push_back(p1_to_affine(p1_mult(*blst_p1_generator(), s)));
  }
  return out;
}

inline blst_p1_affine p1_affine_neg(blst_p1_affine p) {
  blst_fp_cneg(&p.y, &p.y, true);
  return p;
}

// Sum of scalar * point, one multiplication at a time.
inline blst_p1 naive_lincomb(std::span<const blst_p1_affine> points,
                             std::span<const blst_fr> scalars) {
  blst_p1 acc{};
  for (size_t i = 0; i < points.size() && i < scalars.size(); ++i) {
    const blst_p1 term = p1_mult(p1_from_affine(points[i]), scalars[i]);
    blst_p1_add_or_double(&acc, &acc, &term);
  }
  return acc;
}

inline bool same_point(const blst_p1& a, const blst_p1& b) { return blst_p1_is_equal(&a, &b); }

}  // namespace lumora_bls12_381::testing
