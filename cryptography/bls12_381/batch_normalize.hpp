#pragma once

#include <blst.h>

#include <span>
#include <vector>

namespace lumora_bls12_381 {

// Converts Jacobian points to affine with one shared inversion; identities
// (Z = 0) keep their positions as all-zero affine points.
std::vector<blst_p1_affine> g1_batch_normalize(std::span<const blst_p1> points);

// The same into caller storage of the same length, for callers that place
// many small batches into one table.
void g1_batch_normalize_into(std::span<const blst_p1> points, std::span<blst_p1_affine> out);

}  // namespace lumora_bls12_381
