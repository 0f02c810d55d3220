#pragma once

#include <blst.h>

#include <optional>
#include <span>

namespace lumora_bls12_381::lincomb {

// Sum of scalars[i] * points[i] by blst's Pippenger multi-scalar
// multiplication. Nothing when the lengths differ and one of them is zero;
// otherwise the first min(len) pairs take part and identity points are dropped.
std::optional<blst_p1> g1_lincomb(std::span<const blst_p1_affine> points,
                                  std::span<const blst_fr> scalars);

}  // namespace lumora_bls12_381::lincomb
