#pragma once

#include <blst.h>

#include <vector>

namespace lumora_bls12_381 {

// The G2 operand of a pairing check with its 68 Miller-loop lines computed
// once; the point itself is not kept. Immutable, shareable between threads.
struct PreparedG2 {
  std::vector<blst_fp6> lines;  // 68 entries, none for the point at infinity
  bool infinity = true;

  explicit PreparedG2(const blst_p2_affine& q);
};

// True when e(p1, q1) * e(p2, q2) is one: two Miller loops over precomputed
// lines and one final exponentiation. An identity G1 point or an infinite G2
// operand makes its pair a factor one.
bool multi_pairings(const blst_p1_affine& p1, const PreparedG2& q1, const blst_p1_affine& p2,
                    const PreparedG2& q2);

}  // namespace lumora_bls12_381
