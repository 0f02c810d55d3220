#pragma once

#include <blst.h>

#include <cstddef>
#include <span>
#include <vector>

namespace lumora_bls12_381 {

// Fixed-base multiplication with tables of multiples and signed window digits.
// Table of generator g holds (j + 1) * P_g for j < 2^(wbits - 1).
class FixedBaseMSMWindow {
 public:
  FixedBaseMSMWindow(std::span<const blst_p1_affine> generators, size_t wbits);

  blst_p1 msm(std::span<const blst_fr> scalars) const;

  size_t num_generators() const { return num_generators_; }
  size_t wbits() const { return wbits_; }
  // Entry j of generator g's table: (j + 1) * P_g.
  const blst_p1_affine& table_entry(size_t g, size_t j) const;

 private:
  std::vector<blst_p1_affine> tables_;  // generator-major, 2^(wbits-1) entries each
  size_t num_generators_ = 0;
  size_t wbits_ = 0;
};

}  // namespace lumora_bls12_381
