#pragma once

#include <blst.h>

#include <span>
#include <vector>

namespace lumora_multi_open {

// The monomial setup points [tau^i]G1 and the plain commitment to a polynomial.
struct CommitKey {
  std::vector<blst_p1_affine> g1s;

  // Stops with "cannot initialize `CommitKey` with no g1 points" when empty.
  explicit CommitKey(std::vector<blst_p1_affine> points);

  // g1_lincomb of the first len(coefficients) points with the coefficients.
  blst_p1 commit(std::span<const blst_fr> coefficients) const;
};

// g1_lincomb of the first len(coefficients) points with the coefficients; the
// caller has checked that there are that many points.
blst_p1 commit_with_first_points(std::span<const blst_p1_affine> g1s,
                                 std::span<const blst_fr> coefficients);

}  // namespace lumora_multi_open
