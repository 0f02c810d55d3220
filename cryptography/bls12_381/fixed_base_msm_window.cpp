#include "cryptography/bls12_381/fixed_base_msm_window.hpp"

#include <algorithm>
#include <memory>
#if defined(_MSC_VER) && !defined(__clang__)
#include <xmmintrin.h>
#endif

#include "common/stop.hpp"
#include "cryptography/bls12_381/batch_addition.hpp"
#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/field.hpp"

namespace lumora_bls12_381 {

namespace {

constexpr size_t MAX_WBITS = 24;

// Jacobian multiples converted per batch: about 150 KB, within the core's cache.
constexpr size_t GROUP_POINTS = 1024;

// A read hint: the line holding `address` is fetched into the caches.
inline void prefetch(const void* address) {
#if defined(_MSC_VER) && !defined(__clang__)
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  __builtin_prefetch(address);
#endif
}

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
  LUMORA_ASSERT(wbits >= 1 && wbits <= MAX_WBITS);
  const size_t entries = size_t{1} << (wbits - 1);
  tables_ = std::make_unique_for_overwrite<blst_p1_affine[]>(num_generators_ * entries);
  has_identity_.resize(num_generators_);
  // The multiples of a few generators at a time, in a buffer that stays in
  // cache, converted with one shared inversion straight into their tables.
  const size_t group = std::max<size_t>(1, GROUP_POINTS / entries);
  std::vector<blst_p1> multiples(std::min(group, num_generators_) * entries);
  for (size_t first = 0; first < num_generators_; first += group) {
    const size_t count = std::min(group, num_generators_ - first);
    for (size_t g = first; g < first + count; ++g) {
      const blst_p1_affine& p = generators[g];
      blst_p1* table = &multiples[(g - first) * entries];
      blst_p1 acc;
      blst_p1_from_affine(&acc, &p);
      table[0] = acc;
      for (size_t j = 1; j < entries; ++j) {
        blst_p1_add_or_double_affine(&acc, &acc, &p);
        table[j] = acc;
      }
      for (size_t j = 0; j < entries; ++j) {
        if (blst_p1_is_inf(&table[j])) has_identity_[g] = 1;
      }
    }
    g1_batch_normalize_into(std::span<const blst_p1>(multiples.data(), count * entries),
                            std::span<blst_p1_affine>(&tables_[first * entries], count * entries));
  }
}

const blst_p1_affine& FixedBaseMSMWindow::table_entry(size_t g, size_t j) const {
  return tables_[(g << (wbits_ - 1)) + j];
}

blst_p1 FixedBaseMSMWindow::msm(std::span<const blst_fr> scalars) const {
  // Fixed text: callers match it exactly.
  lumora::assert_eq(scalars.size(), num_generators_,
                    "Number of scalars must match number of points");
  const size_t n = num_generators_;
  const size_t num_windows = SCALAR_BITS / wbits_ + 1;

  // One block of scratch per call: the digits, then window i's list at
  // points[i * n ..] (at most one point per generator), the list heads and
  // their lengths.
  struct Scratch {
    std::unique_ptr<int32_t[]> digits;
    std::unique_ptr<blst_p1_affine[]> points;
    std::vector<blst_p1_affine*> lists;
    std::vector<size_t> lengths;
  } scratch{std::make_unique_for_overwrite<int32_t[]>(num_windows * n),
            std::make_unique_for_overwrite<blst_p1_affine[]>(num_windows * n),
            std::vector<blst_p1_affine*>(num_windows), std::vector<size_t>(num_windows, 0)};

  // The tables far exceed the caches, so almost every entry a digit selects
  // is a miss: all digits are found first and their entries prefetched, so
  // that the misses overlap instead of stalling the copies one by one.
  const size_t entries = size_t{1} << (wbits_ - 1);
  for (size_t g = 0; g < n; ++g) {
    std::array<uint64_t, 4> k;
    blst_uint64_from_fr(k.data(), &scalars[g]);
    const blst_p1_affine* table = &tables_[g * entries];
    for (size_t i = 0; i < num_windows; ++i) {
      const int64_t d = signed_window_digit(k, i, wbits_);
      scratch.digits[i * n + g] = static_cast<int32_t>(d);
      if (d == 0) continue;
      const char* entry = reinterpret_cast<const char*>(&table[(d > 0 ? d : -d) - 1]);
      prefetch(entry);
      prefetch(entry + sizeof(blst_p1_affine) - 1);
    }
  }

  for (size_t i = 0; i < num_windows; ++i) {
    blst_p1_affine* list = scratch.points.get() + i * n;
    size_t length = 0;
    for (size_t g = 0; g < n; ++g) {
      const int32_t d = scratch.digits[i * n + g];
      if (d == 0) continue;
      const blst_p1_affine& entry = table_entry(g, static_cast<size_t>(d > 0 ? d : -d) - 1);
      if (has_identity_[g] && blst_p1_affine_is_inf(&entry)) continue;  // contributes nothing
      blst_p1_affine& slot = list[length++];
      slot = entry;
      if (d < 0) blst_fp_cneg(&slot.y, &slot.y, true);
    }
    scratch.lists[i] = list;
    scratch.lengths[i] = length;
  }

  std::vector<blst_p1> sums(num_windows);
  multi_batch_addition_inplace(scratch.lists, scratch.lengths, sums);

  // Fixed text: callers match it exactly.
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
