/*
 * Builds coefficient vectors, lowest degree first. poly_mul forms the term-by-term product of two
 * polynomials, and vanishing_poly folds one linear factor per root into a running product, calling
 * poly_mul once for each root.
 */
#include "cryptography/polynomial/poly_coeff.hpp"

#include "cryptography/bls12_381/field.hpp"

namespace lumora_polynomial {

using lumora_bls12_381::fr_add;
using lumora_bls12_381::fr_mul;

std::vector<blst_fr> poly_mul(std::span<const blst_fr> a, std::span<const blst_fr> b) {
  if (a.empty() || b.empty()) return {};
  // Both sizes are nonzero here, so the length cannot wrap; lengths 2 and 3 give 4 coefficients.
  std::vector<blst_fr> result(a.size() + b.size() - 1, lumora_bls12_381::fr_zero());
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      result[i + j] = fr_add(result[i + j], fr_mul(a[i], b[j]));
    }
  }
  return result;
}

std::vector<blst_fr> vanishing_poly(std::span<const blst_fr> roots) {
  std::vector<blst_fr> z{lumora_bls12_381::fr_one()};
  for (const blst_fr& root : roots) {
    // X - root, lowest coefficient first.
    const blst_fr factor[2] = {lumora_bls12_381::fr_neg(root), lumora_bls12_381::fr_one()};
    z = poly_mul(z, factor);
  }
  return z;
}

}  // namespace lumora_polynomial
