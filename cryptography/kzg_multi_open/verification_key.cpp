/*
 * Builds the verifier's setup key and commits polynomials with its G1 points. commit stops unless
 * g1s holds at least one point per coefficient, and then hands the work to
 * commit_with_first_points.
 */
#include "cryptography/kzg_multi_open/verification_key.hpp"

#include "common/stop.hpp"
#include "cryptography/kzg_multi_open/commit_key.hpp"

namespace lumora_multi_open {

// g2s is declared before g2_generator, so it is already filled when checked_at reads its first
// point. An empty g2s stops there, before the coset size check.
VerificationKey::VerificationKey(std::vector<blst_p1_affine> g1s_in,
                                 std::vector<blst_p2_affine> g2s_in, uint64_t coset_size_in,
                                 uint64_t polynomial_bound_in)
    : g1s(std::move(g1s_in)),
      g2s(std::move(g2s_in)),
      g2_generator(lumora::checked_at(g2s, 0)),
      coset_size(coset_size_in),
      polynomial_bound(polynomial_bound_in) {
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(g2s.size() > coset_size,
                "The coset size must be less than the amount of g2 elements as the verifier "
                "needs to do a g2 msm of size `coset_size`");
}

blst_p1 VerificationKey::commit(std::span<const blst_fr> polynomial) const {
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(g1s.size() >= polynomial.size(),
                "assertion failed: self.g1s.len() >= polynomial.len()");
  return commit_with_first_points(g1s, polynomial);
}

}  // namespace lumora_multi_open
