#pragma once

// Polynomials as coefficient vectors, lowest degree first.

#include <blst.h>

#include <span>
#include <vector>

namespace lumora_polynomial {

// Schoolbook product: len(a) + len(b) - 1 coefficients, result[i + j] += a_i * b_j.
// An empty factor gives the empty vector.
std::vector<blst_fr> poly_mul(std::span<const blst_fr> a, std::span<const blst_fr> b);

// prod over roots, in order, of (X - root): len(roots) + 1 coefficients,
// leading coefficient 1; no roots gives [1].
std::vector<blst_fr> vanishing_poly(std::span<const blst_fr> roots);

}  // namespace lumora_polynomial
