#pragma once

// Reproducible full-width field elements for the tests and the benchmarks.
// Header-only; needs blst.

#include <blst.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace lumora_testing {

// 256 random bits reduced mod r, so every element is reachable; the same for
// the same seed.
inline std::vector<blst_fr> random_scalars(size_t n, uint64_t seed = 1) {
  std::mt19937_64 gen(seed);
  std::vector<blst_fr> out(n);
  for (auto& s : out) {
    const uint64_t limbs[4] = {gen(), gen(), gen(), gen()};
    blst_scalar wide;
    blst_scalar_from_uint64(&wide, limbs);
    blst_fr_from_scalar(&s, &wide);
  }
  return out;
}

}  // namespace lumora_testing
