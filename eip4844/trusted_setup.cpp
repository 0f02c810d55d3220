#include "eip4844/trusted_setup.hpp"

#include <span>
#include <string>

#include "common/stop.hpp"

namespace eip4844 {

namespace {

template <class T>
std::span<const T> first(const std::vector<T>& points, size_t count) {
  if (count > points.size()) {
    lumora::stop("range end index " + std::to_string(count) + " out of range for slice of length " +
                 std::to_string(points.size()));
  }
  return std::span<const T>(points.data(), count);
}

}  // namespace

lumora_single_open::Prover single_open_prover(const lumora_trusted_setup::TrustedSetup& setup) {
  return lumora_single_open::Prover(setup.g1_monomial);
}

lumora_single_open::Verifier single_open_verifier(const lumora_trusted_setup::TrustedSetup& setup) {
  return lumora_single_open::Verifier(first(setup.g1_monomial, 1), first(setup.g2_monomial, 2));
}

}  // namespace eip4844
