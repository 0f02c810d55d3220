#include "cryptography/bls12_381/lincomb.hpp"

#include <tbb/blocked_range.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/bls12_381/pippenger.hpp"

namespace lumora_bls12_381::lincomb {

namespace {

// From this many points on, the tiles for eight threads cost no more work
// in total than one whole Pippenger run (measured), so splitting never loses
// even when the pool is busy; below it they cost up to half as much again.
constexpr size_t PARALLEL_MIN = 64;

}  // namespace

std::optional<blst_p1> g1_lincomb(std::span<const blst_p1_affine> points,
                                  std::span<const blst_fr> scalars) {
  if (points.size() != scalars.size() && (points.empty() || scalars.empty())) {
    return std::nullopt;
  }
  const size_t m = std::min(points.size(), scalars.size());

  // Identity points contribute nothing; blst's kernel is only fed the rest.
  size_t kept = 0;
  for (size_t i = 0; i < m; ++i) kept += !blst_p1_affine_is_inf(&points[i]);
  if (kept == 0) return blst_p1{};

  const size_t ncpus = kept >= PARALLEL_MIN ? available_parallelism() : 1;
  const auto scalar_bytes = std::make_unique_for_overwrite<uint8_t[]>(kept * SCALAR_BYTES);
  std::vector<blst_p1_affine> compact;
  const blst_p1_affine* kept_points = points.data();
  if (kept == m) {
    const auto convert = [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i)
        fr_write_le_bytes(&scalar_bytes[i * SCALAR_BYTES], scalars[i]);
    };
    if (ncpus < 2) {
      convert(0, m);
    } else {
      lumora_bls12_381::parallel_for(
          tbb::blocked_range<size_t>(0, m, 256),
          [&](const tbb::blocked_range<size_t>& r) { convert(r.begin(), r.end()); });
    }
  } else {
    compact.reserve(kept);
    for (size_t i = 0; i < m; ++i) {
      if (blst_p1_affine_is_inf(&points[i])) continue;
      fr_write_le_bytes(&scalar_bytes[compact.size() * SCALAR_BYTES], scalars[i]);
      compact.push_back(points[i]);
    }
    kept_points = compact.data();
  }

  if (kept == 1) {
    // blst's Pippenger reads a second point and scalar when given one.
    blst_p1 base;
    blst_p1_from_affine(&base, kept_points);
    blst_p1 out;
    blst_p1_mult(&out, &base, scalar_bytes.get(), SCALAR_BITS);
    return out;
  }
  const std::span<const blst_p1_affine> kept_span(kept_points, kept);
  const std::span<const uint8_t> bytes_span(scalar_bytes.get(), kept * SCALAR_BYTES);
  if (ncpus < 2) return pippenger_serial(kept_span, bytes_span);
  return pippenger_tiled(kept_span, bytes_span, ncpus);
}

}  // namespace lumora_bls12_381::lincomb
