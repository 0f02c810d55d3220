#include "cryptography/bls12_381/fixed_base_msm_window.hpp"

#include <memory>

#include "common/stop.hpp"
#include "cryptography/bls12_381/batch_addition.hpp"
#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/field.hpp"

namespace lumora_bls12_381 {

namespace {

constexpr size_t kMaxWbits = 24;

// `count` (at most 32) bits of k starting at bit `lo`; bits above 255 are zero.
uint64_t scalar_bits(const std::array<uint64_t, 4>& k, size_t lo, size_t count) {
  const size_t limb = lo / 64;
  const size_t offset = lo % 64;
  if (limb >= 4) return 0;
  uint64_t v = k[limb] >> offset;
  if (offset + count > 64 && limb + 1 < 4) v |= k[limb + 1] << (64 - offset);
  return v & ((uint64_t{1} << count) - 1);
}

}  // namespace

int64_t signed_window_digit(const std::array<uint64_t, 4>& k, size_t window, size_t wbits) {
  // u: the window's wbits bits above the top bit of the window below.
  const uint64_t u =
      window == 0 ? scalar_bits(k, 0, wbits) << 1 : scalar_bits(k, window * wbits - 1, wbits + 1);
  return static_cast<int64_t>((u + 1) >> 1) - static_cast<int64_t>((u >> wbits) << wbits);
}

FixedBaseMSMWindow::FixedBaseMSMWindow(std::span<const blst_p1_affine> generators, size_t wbits)
    : num_generators_(generators.size()), wbits_(wbits) {
  LUMORA_ASSERT(wbits >= 1 && wbits <= kMaxWbits);
  const size_t entries = size_t{1} << (wbits - 1);
  std::vector<blst_p1> multiples(num_generators_ * entries);
  for (size_t g = 0; g < num_generators_; ++g) {
    const blst_p1_affine& p = generators[g];
    blst_p1 acc;
    blst_p1_from_affine(&acc, &p);
    blst_p1* table = &multiples[g * entries];
    table[0] = acc;
    for (size_t j = 1; j < entries; ++j) {
      blst_p1_add_or_double_affine(&acc, &acc, &p);
      table[j] = acc;
    }
  }
  // One shared inversion for every table.
  tables_ = g1_batch_normalize(multiples);
}

const blst_p1_affine& FixedBaseMSMWindow::table_entry(size_t g, size_t j) const {
  return tables_[(g << (wbits_ - 1)) + j];
}

blst_p1 FixedBaseMSMWindow::msm(std::span<const blst_fr> scalars) const {
  lumora::assert_eq(scalars.size(), num_generators_,
                    "Number of scalars must match number of points");
  const size_t n = num_generators_;
  const size_t num_windows = SCALAR_BITS / wbits_ + 1;

  std::vector<std::array<uint64_t, 4>> integers(n);
  for (size_t g = 0; g < n; ++g) blst_uint64_from_fr(integers[g].data(), &scalars[g]);

  // Window i's list lives at points[i * n ..], at most one point per generator.
  const auto points = std::make_unique_for_overwrite<blst_p1_affine[]>(num_windows * n);
  std::vector<blst_p1_affine*> lists(num_windows);
  std::vector<size_t> lengths(num_windows, 0);
  for (size_t i = 0; i < num_windows; ++i) {
    lists[i] = points.get() + i * n;
    for (size_t g = 0; g < n; ++g) {
      const int64_t d = signed_window_digit(integers[g], i, wbits_);
      if (d == 0) continue;
      const size_t magnitude = static_cast<size_t>(d > 0 ? d : -d);
      const blst_p1_affine& entry = table_entry(g, magnitude - 1);
      if (blst_p1_affine_is_inf(&entry)) continue;  // identity generator
      blst_p1_affine& slot = lists[i][lengths[i]++];
      slot = entry;
      if (d < 0) blst_fp_cneg(&slot.y, &slot.y, true);
    }
  }

  std::vector<blst_p1> sums(num_windows);
  multi_batch_addition_inplace(lists, lengths, sums);

  LUMORA_EXPECT(!sums.empty(), "at least one window required");
  // Horner from the top window: acc = acc * 2^wbits + S_i.
  blst_p1 acc = sums.back();
  for (size_t i = num_windows - 1; i-- > 0;) {
    for (size_t b = 0; b < wbits_; ++b) blst_p1_double(&acc, &acc);
    blst_p1_add_or_double(&acc, &acc, &sums[i]);
  }
  return acc;
}

}  // namespace lumora_bls12_381
