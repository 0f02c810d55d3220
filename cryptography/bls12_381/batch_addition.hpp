#pragma once

#include <blst.h>

#include <vector>

namespace lumora_bls12_381 {

// Sums each list of affine points, sharing one field inversion per pass
// across all pairs of all lists. Lists must hold no identity and no two
// opposite points meeting in a pass. One Jacobian sum per list, in order.
std::vector<blst_p1> multi_batch_addition(std::vector<std::vector<blst_p1_affine>> lists);

}  // namespace lumora_bls12_381
