#include "cryptography/bls12_381/batch_normalize.hpp"

#include <algorithm>

#include "common/stop.hpp"
#include "cryptography/bls12_381/parallelism.hpp"

namespace lumora_bls12_381 {

namespace {

// Below this many points one inversion on the calling thread beats the
// cost of waking the pool.
constexpr size_t PARALLEL_MIN = 1024;
constexpr size_t SLICE_MIN = 512;

// blst walks a {first, nullptr} pointer list as one contiguous array.
void to_affine_contiguous(blst_p1_affine* dst, const blst_p1* src, size_t n) {
  const blst_p1* list[2] = {src, nullptr};
  blst_p1s_to_affine(dst, list, n);
}

// Affine form is unique, so slicing (one inversion per slice) cannot change
// the output.
void to_affine(blst_p1_affine* dst, const blst_p1* src, size_t n) {
  const size_t threads = n >= PARALLEL_MIN ? available_parallelism() : 1;
  if (threads < 2) {
    to_affine_contiguous(dst, src, n);
    return;
  }
  const size_t slices = std::min(threads, (n + SLICE_MIN - 1) / SLICE_MIN);
  lumora_bls12_381::parallel_for(size_t{0}, slices, [&](size_t s) {
    const size_t begin = n * s / slices;
    const size_t end = n * (s + 1) / slices;
    to_affine_contiguous(dst + begin, src + begin, end - begin);
  });
}

}  // namespace

void g1_batch_normalize_into(std::span<const blst_p1> points, std::span<blst_p1_affine> out) {
  const size_t n = points.size();
  LUMORA_ASSERT(out.size() == n);
  if (n == 0) return;

  // blst's shared inversion must never see Z = 0: identities are set aside
  // and get all-zero slots.
  std::vector<size_t> finite_positions;
  bool has_identity = false;
  for (size_t i = 0; i < n; ++i) {
    if (blst_p1_is_inf(&points[i])) {
      if (!has_identity) {
        has_identity = true;
        finite_positions.reserve(n);
        for (size_t j = 0; j < i; ++j) finite_positions.push_back(j);
      }
    } else if (has_identity) {
      finite_positions.push_back(i);
    }
  }
  if (!has_identity) {
    to_affine(out.data(), points.data(), n);
    return;
  }
  std::fill(out.begin(), out.end(), blst_p1_affine{});
  if (finite_positions.empty()) return;

  std::vector<blst_p1> finite(finite_positions.size());
  for (size_t k = 0; k < finite.size(); ++k) finite[k] = points[finite_positions[k]];
  std::vector<blst_p1_affine> affine(finite.size());
  to_affine(affine.data(), finite.data(), finite.size());
  for (size_t k = 0; k < affine.size(); ++k) out[finite_positions[k]] = affine[k];
}

std::vector<blst_p1_affine> g1_batch_normalize(std::span<const blst_p1> points) {
  std::vector<blst_p1_affine> out(points.size());
  g1_batch_normalize_into(points, out);
  return out;
}

}  // namespace lumora_bls12_381
