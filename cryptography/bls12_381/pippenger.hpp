#pragma once

// blst's Pippenger multi-scalar multiplication over canonical scalars laid
// out as SCALAR_BYTES little-endian bytes each (fr_write_le_bytes), back to back, either whole on
// the calling thread or cut into tiles that run on the task pool.

#include <blst.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumora_bls12_381 {

// Both need at least two points: blst's kernel reads a second point and
// scalar when given one. Identity points are not allowed. The serial form
// runs blst's whole-MSM driver, or for 16 to 127 points blst's tile kernel
// row by row with a window one bit wider than the driver would take.
blst_p1 pippenger_serial(std::span<const blst_p1_affine> points,
                         std::span<const uint8_t> scalar_bytes);

// Tiles sized for `threads` workers (any count from 1). The tiles run on the
// task pool and are folded in a fixed order, so the result depends on the
// tile sizes alone, never on the schedule.
blst_p1 pippenger_tiled(std::span<const blst_p1_affine> points,
                        std::span<const uint8_t> scalar_bytes, size_t threads);

}  // namespace lumora_bls12_381
