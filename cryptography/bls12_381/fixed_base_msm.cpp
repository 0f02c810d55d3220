/*
 * Keeps the generators either as window tables or as a plain list, chosen once at construction.
 * msm passes the scalars to FixedBaseMSMWindow::msm when tables exist; otherwise it calls
 * g1_lincomb, which fails only when the lengths differ and one is empty.
 */
#include "cryptography/bls12_381/fixed_base_msm.hpp"

#include <utility>

#include "common/stop.hpp"
#include "cryptography/bls12_381/lincomb.hpp"

namespace lumora_bls12_381 {

namespace {

std::variant<std::vector<blst_p1_affine>, FixedBaseMSMWindow> make_form(
    std::vector<blst_p1_affine> generators, PrecomputeMode mode) {
  if (mode.kind == PrecomputeMode::Kind::Window) {
    // The tables are built from the vector through a span, and only the tables are kept.
    return FixedBaseMSMWindow(generators, mode.wbits);
  }
  return generators;
}

}  // namespace

FixedBaseMSM::FixedBaseMSM(std::vector<blst_p1_affine> generators, PrecomputeMode mode)
    : form_(make_form(std::move(generators), mode)) {}

blst_p1 FixedBaseMSM::msm(std::vector<blst_fr> scalars) const {
  if (const auto* window = std::get_if<FixedBaseMSMWindow>(&form_)) {
    return window->msm(scalars);
  }
  const auto& generators = std::get<std::vector<blst_p1_affine>>(form_);
  // With unequal, non-empty lengths, only the first min(len) pairs are summed.
  const std::optional<blst_p1> sum = lincomb::g1_lincomb(generators, scalars);
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(sum.has_value(), "number of generators and scalars should be equal");
  return *sum;
}

}  // namespace lumora_bls12_381
