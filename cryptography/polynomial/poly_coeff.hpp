#pragma once

// Polynomials as coefficient vectors, lowest degree first.

#include <blst.h>

#include <span>
#include <vector>

#include "common/stop.hpp"

namespace lumora_polynomial {

// The coefficients of p(g X) from those of p(X): coefficient i times g^i, into
// `out` (of the same length; it may be `coefficients` itself).
inline void scale_by_powers(std::span<const blst_fr> coefficients, const blst_fr& g,
                            std::span<blst_fr> out) {
  LUMORA_ASSERT(out.size() == coefficients.size());
  if (coefficients.empty()) return;
  out[0] = coefficients[0];
  blst_fr power = g;
  for (size_t i = 1; i < coefficients.size(); ++i) {
    blst_fr_mul(&out[i], &coefficients[i], &power);
    blst_fr_mul(&power, &power, &g);
  }
}

// Schoolbook product: len(a) + len(b) - 1 coefficients, result[i + j] += a_i * b_j.
// An empty factor gives the empty vector.
std::vector<blst_fr> poly_mul(std::span<const blst_fr> a, std::span<const blst_fr> b);

// prod over roots, in order, of (X - root): len(roots) + 1 coefficients,
// leading coefficient 1; no roots gives [1].
std::vector<blst_fr> vanishing_poly(std::span<const blst_fr> roots);

}  // namespace lumora_polynomial
