#pragma once

#include <blst.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lumora_bls12_381 {

// Fixed-base multiplication with tables of multiples and signed window digits.
// Table of generator g holds (j + 1) * P_g for j < 2^(wbits - 1). Identity
// generators are accepted and contribute nothing.
class FixedBaseMSMWindow {
 public:
  // wbits between 1 and 24.
  FixedBaseMSMWindow(std::span<const blst_p1_affine> generators, size_t wbits);

  blst_p1 msm(std::span<const blst_fr> scalars) const;

  size_t num_generators() const { return num_generators_; }
  size_t wbits() const { return wbits_; }
  // Entry j of generator g's table: (j + 1) * P_g.
  const blst_p1_affine& table_entry(size_t g, size_t j) const;

 private:
  // Generator-major, 2^(wbits-1) entries each; written once, never zero-filled.
  std::unique_ptr<blst_p1_affine[]> tables_;
  // Whether generator g's table holds an identity entry (an identity
  // generator, or one of small order): only those entries are tested.
  std::vector<uint8_t> has_identity_;
  size_t num_generators_ = 0;
  size_t wbits_ = 0;
};

// Digit of window `window` (bits window*wbits .. window*wbits + wbits - 1) of
// the canonical scalar k (limbs least significant first) in the signed
// recoding: in [-2^(wbits-1), 2^(wbits-1)], and the sum over windows of
// digit * 2^(window*wbits) equals k for k < 2^255.
int64_t signed_window_digit(const std::array<uint64_t, 4>& k, size_t window, size_t wbits);

}  // namespace lumora_bls12_381
