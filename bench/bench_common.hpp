#pragma once

// Shared benchmark fixtures: reproducible random scalars and G1 points, and
// a limit on the task pool's thread count for one benchmark body.
//
//   auto points = lumora_bench::random_g1_affine(4096);
//   auto scalars = lumora_bench::random_scalars(4096);
//   static void BM_x(benchmark::State& state) {
//     lumora_bench::ThreadLimit limit(state.range(0));   // for this body only
//     for (auto _ : state) ...
//   }

#include <blst.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace lumora_bench {

// Uniform field elements: 256 random bits reduced mod r.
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

// Canonical integers of the scalars, 32 little-endian bytes each, back to
// back: the layout blst's multi-scalar multiplication reads.
inline std::vector<uint8_t> scalars_le_bytes(std::span<const blst_fr> scalars) {
  std::vector<uint8_t> out(scalars.size() * 32);
  for (size_t i = 0; i < scalars.size(); ++i) {
    uint64_t limbs[4];
    blst_uint64_from_fr(limbs, &scalars[i]);
    for (size_t j = 0; j < 32; ++j)
      out[32 * i + j] = static_cast<uint8_t>(limbs[j / 8] >> (8 * (j % 8)));
  }
  return out;
}

// Random multiples of the generator, in Jacobian form (non-trivial Z).
inline std::vector<blst_p1> random_g1_jacobian(size_t n, uint64_t seed = 2) {
  const std::vector<blst_fr> multipliers = random_scalars(n, seed);
  std::vector<blst_p1> out(n);
  tbb::parallel_for(size_t{0}, n, [&](size_t i) {
    uint64_t limbs[4];
    blst_uint64_from_fr(limbs, &multipliers[i]);
    uint8_t bytes[32];
    for (size_t j = 0; j < 32; ++j) bytes[j] = static_cast<uint8_t>(limbs[j / 8] >> (8 * (j % 8)));
    blst_p1_mult(&out[i], blst_p1_generator(), bytes, 255);
  });
  return out;
}

inline std::vector<blst_p1_affine> random_g1_affine(size_t n, uint64_t seed = 2) {
  const std::vector<blst_p1> jacobian = random_g1_jacobian(n, seed);
  std::vector<blst_p1_affine> out(n);
  tbb::parallel_for(size_t{0}, n, [&](size_t i) { blst_p1_to_affine(&out[i], &jacobian[i]); });
  return out;
}

// Caps the task pool at `threads` workers (the calling thread included)
// while in scope.
class ThreadLimit {
 public:
  explicit ThreadLimit(size_t threads)
      : control_(tbb::global_control::max_allowed_parallelism, threads) {}

 private:
  tbb::global_control control_;
};

template <class Body>
auto with_threads(size_t threads, Body&& body) {
  ThreadLimit limit(threads);
  return std::forward<Body>(body)();
}

}  // namespace lumora_bench
