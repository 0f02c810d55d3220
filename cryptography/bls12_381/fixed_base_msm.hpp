#pragma once

#include <blst.h>

#include <cstddef>
#include <variant>
#include <vector>

#include "cryptography/bls12_381/fixed_base_msm_window.hpp"

namespace lumora_bls12_381 {

// Creation-time choice between window tables and plain linear combinations.
struct PrecomputeMode {
  enum class Kind { Window, NoPrecompute };
  Kind kind = Kind::NoPrecompute;
  size_t wbits = 0;  // Window only

  static PrecomputeMode window(size_t wbits) { return {Kind::Window, wbits}; }
  static PrecomputeMode no_precompute() { return {Kind::NoPrecompute, 0}; }
};

// Multiplies a fixed list of generators by fresh scalars, many times over.
class FixedBaseMSM {
 public:
  FixedBaseMSM(std::vector<blst_p1_affine> generators, PrecomputeMode mode);

  blst_p1 msm(std::vector<blst_fr> scalars) const;

 private:
  std::variant<std::vector<blst_p1_affine>, FixedBaseMSMWindow> form_;
};

}  // namespace lumora_bls12_381
