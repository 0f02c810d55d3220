#pragma once

#include <blst.h>

#include <cstdint>
#include <span>
#include <vector>

namespace lumora_multi_open {

// The setup points the cell verifier needs: [tau^i]G1 and [tau^i]G2 for i up
// to the number of G2 points.
struct VerificationKey {
  std::vector<blst_p1_affine> g1s;
  std::vector<blst_p2_affine> g2s;
  blst_p2_affine g2_generator;
  uint64_t coset_size;
  uint64_t polynomial_bound;

  // Stops when g2s is empty or holds no more than coset_size points.
  VerificationKey(std::vector<blst_p1_affine> g1s, std::vector<blst_p2_affine> g2s,
                  uint64_t coset_size, uint64_t polynomial_bound);

  // g1_lincomb of the first len(polynomial) points of g1s with the coefficients.
  blst_p1 commit(std::span<const blst_fr> polynomial) const;
};

}  // namespace lumora_multi_open
