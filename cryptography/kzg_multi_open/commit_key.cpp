/*
 * Commits to a polynomial given by its monomial coefficients as the G1 linear combination of that
 * many leading setup points. The constructor refuses an empty key, and commit checks the count
 * before handing off, so the free function only combines.
 */
#include "cryptography/kzg_multi_open/commit_key.hpp"

#include "common/stop.hpp"
#include "cryptography/bls12_381/lincomb.hpp"

namespace lumora_multi_open {

CommitKey::CommitKey(std::vector<blst_p1_affine> points) : g1s(std::move(points)) {
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(!g1s.empty(), "cannot initialize `CommitKey` with no g1 points");
}

blst_p1 commit_with_first_points(std::span<const blst_p1_affine> g1s,
                                 std::span<const blst_fr> coefficients) {
  // first() takes the leading points: 3 coefficients use [tau^0], [tau^1] and [tau^2].
  const auto result =
      lumora_bls12_381::lincomb::g1_lincomb(g1s.first(coefficients.size()), coefficients);
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(result.has_value(),
                "number of g1 points is equal to the number of coefficients in the polynomial");
  return *result;
}

blst_p1 CommitKey::commit(std::span<const blst_fr> coefficients) const {
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(coefficients.size() <= g1s.size(),
                "range end index out of range for slice of g1 points");
  return commit_with_first_points(g1s, coefficients);
}

}  // namespace lumora_multi_open
