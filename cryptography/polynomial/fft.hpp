#pragma once

// Iterative radix-2 decimation-in-time FFT, written once for field elements
// and G1 points. The stages are split into two phases whose chunks are
// independent, so each chunk stays in cache and chunks run on the task pool.

#include <blst.h>

#include <cstdint>
#include <span>
#include <vector>

namespace lumora_polynomial {

// In-place transform of a power-of-two length vector (0 and 1 pass through):
// entry k becomes sum_j x_j w^(jk) for the root w whose tables are given.
// Not scaled; the inverse's 1/n belongs to the caller.
void fft_inplace(std::span<const blst_fr> omegas, std::span<const blst_fr> twiddle_factors_bo,
                 std::span<blst_fr> values);
void fft_inplace(std::span<const blst_fr> omegas, std::span<const blst_fr> twiddle_factors_bo,
                 std::span<blst_p1> values);

// g^rev(k) for k < n/2, rev over log2(n/2) bits; empty for n <= 1.
std::vector<blst_fr> precompute_twiddle_factors_bo(const blst_fr& g, uint64_t n);

// The butterfly: (a, b) <- (a + t*b, a - t*b).
void dit(blst_fr& a, blst_fr& b, const blst_fr& t);
void dit(blst_p1& a, blst_p1& b, const blst_fr& t);

}  // namespace lumora_polynomial
