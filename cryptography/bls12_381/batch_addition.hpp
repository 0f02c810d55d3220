#pragma once

#include <blst.h>

#include <span>
#include <vector>

namespace lumora_bls12_381 {

// Sums each list of affine points, sharing one field inversion per pass
// across all pairs of all lists. One Jacobian sum per list, in order.
// Identity points and pairs that meet their own negation in a pass are
// accepted: they are folded into the list's running sum instead of the
// shared inversion.
std::vector<blst_p1> multi_batch_addition(std::vector<std::vector<blst_p1_affine>> lists);

// The same over caller-owned storage: list k is lists[k][0 .. lengths[k]).
// The points and lengths are overwritten; sums[k] receives list k's sum.
void multi_batch_addition_inplace(std::span<blst_p1_affine* const> lists, std::span<size_t> lengths,
                                  std::span<blst_p1> sums);

}  // namespace lumora_bls12_381
