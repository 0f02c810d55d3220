#include "cryptography/bls12_381/pippenger.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/parallelism.hpp"

namespace lumora_bls12_381 {

namespace {

void check_inputs(std::span<const blst_p1_affine> points, std::span<const uint8_t> scalar_bytes) {
  LUMORA_ASSERT(points.size() >= 2);
  LUMORA_ASSERT(scalar_bytes.size() == points.size() * SCALAR_BYTES);
}

// Window heuristic of blst's multi-threaded driver.
size_t pippenger_window_size(size_t npoints) {
  const size_t bits = static_cast<size_t>(std::bit_width(npoints));
  if (bits > 13) return bits - 4;
  if (bits > 5) return bits - 3;
  return 2;
}

struct Grid {
  size_t nx;      // point ranges
  size_t ny;      // bit windows
  size_t window;  // bits per window
};

// blst's own breakdown of an MSM into point ranges times bit windows, sized
// so that every thread gets a few tiles: wider windows while there are bits
// enough to go round, then narrower windows over several point ranges.
Grid breakdown(size_t nbits, size_t npoints, size_t ncpus) {
  const size_t window = pippenger_window_size(npoints);
  size_t nx;
  size_t wnd;
  if (nbits > window * ncpus) {
    nx = 1;
    wnd = static_cast<size_t>(std::bit_width(ncpus / 4));
    if (window + wnd > 18) {
      wnd = window - wnd;
    } else {
      wnd = (nbits / window + ncpus - 1) / ncpus;
      wnd = (nbits / (window + 1) + ncpus - 1) / ncpus < wnd ? window + 1 : window;
    }
  } else {
    // Never below two bits, whatever the thread count.
    const auto narrowed = [window](size_t ranges) {
      const size_t drop = static_cast<size_t>(std::bit_width(3 * ranges / 2));
      return window > drop + 2 ? window - drop : size_t{2};
    };
    nx = 2;
    wnd = window >= 4 ? window - 2 : 2;
    while ((nbits / wnd + 1) * nx < ncpus) {
      ++nx;
      wnd = narrowed(nx);
    }
    --nx;
    wnd = narrowed(nx);
  }
  // blst's tile kernel needs two points per range.
  nx = std::clamp<size_t>(nx, 1, npoints / 2);
  const size_t ny = nbits / wnd + 1;
  // ny * window > nbits: the top row is narrower than the others, down to no
  // bits of its own when it only takes the carry out of the row below.
  return Grid{nx, ny, nbits / ny + 1};
}

// blst's serial driver picks windows one bit narrower than the fastest for
// 16 to 127 points (measured: 4-9% slower at 16, 32 and 64 points, the size
// of every multiplication of the prover without tables).
constexpr size_t WIDER_WINDOW_MIN = 16;
constexpr size_t WIDER_WINDOW_END = 128;

size_t bucket_limbs(size_t window) {
  return (blst_p1s_mult_pippenger_scratch_sizeof(0) / sizeof(limb_t)) << (window - 1);
}

// The Pippenger sum of points [begin, begin + count) over the scalar bits
// [bit0, bit0 + window).
blst_p1 tile(std::span<const blst_p1_affine> points, std::span<const uint8_t> scalar_bytes,
             size_t begin, size_t count, size_t bit0, size_t window, limb_t* buckets) {
  const blst_p1_affine* point_list[2] = {points.data() + begin, nullptr};
  const uint8_t* scalar_list[2] = {scalar_bytes.data() + begin * SCALAR_BYTES, nullptr};
  blst_p1 out;
  blst_p1s_tile_pippenger(&out, point_list, count, scalar_list, SCALAR_BITS, buckets, bit0, window);
  return out;
}

// Sums each row of tiles (row 0 holds the most significant bits) and folds
// the rows with `window` doublings in between.
blst_p1 fold_rows(std::span<const blst_p1> tiles, const Grid& grid) {
  blst_p1 out{};
  for (size_t row = 0; row < grid.ny; ++row) {
    for (size_t x = 0; x < grid.nx; ++x) {
      blst_p1_add_or_double(&out, &out, &tiles[row * grid.nx + x]);
    }
    if (row + 1 == grid.ny) break;
    for (size_t i = 0; i < grid.window; ++i) blst_p1_double(&out, &out);
  }
  return out;
}

}  // namespace

blst_p1 pippenger_serial(std::span<const blst_p1_affine> points,
                         std::span<const uint8_t> scalar_bytes) {
  check_inputs(points, scalar_bytes);
  const size_t n = points.size();
  if (n >= WIDER_WINDOW_MIN && n < WIDER_WINDOW_END) {
    // One tile per row, on this thread.
    const size_t window = static_cast<size_t>(std::bit_width(n)) - 2;
    const size_t ny = SCALAR_BITS / window + 1;
    const Grid grid{1, ny, SCALAR_BITS / ny + 1};
    std::vector<limb_t> buckets(bucket_limbs(grid.window));
    std::vector<blst_p1> tiles(grid.ny);
    for (size_t row = 0; row < grid.ny; ++row) {
      tiles[row] = tile(points, scalar_bytes, 0, n, grid.window * (grid.ny - 1 - row), grid.window,
                        buckets.data());
    }
    return fold_rows(tiles, grid);
  }
  // blst walks a {first, nullptr} pointer list as one contiguous array.
  const blst_p1_affine* point_list[2] = {points.data(), nullptr};
  const uint8_t* scalar_list[2] = {scalar_bytes.data(), nullptr};
  std::vector<limb_t> scratch(blst_p1s_mult_pippenger_scratch_sizeof(n) / sizeof(limb_t));
  blst_p1 out;
  blst_p1s_mult_pippenger(&out, point_list, n, scalar_list, SCALAR_BITS, scratch.data());
  return out;
}

// Tile (x, row) is the Pippenger sum of point range x over the bits
// [bit0, bit0 + window) of every scalar, with bit0 = window * (ny - 1 - row):
// row 0 holds the most significant bits. Summing each row and folding the
// rows with `window` doublings in between gives the full sum.
blst_p1 pippenger_tiled(std::span<const blst_p1_affine> points,
                        std::span<const uint8_t> scalar_bytes, size_t threads) {
  check_inputs(points, scalar_bytes);
  const size_t n = points.size();
  const Grid grid = breakdown(SCALAR_BITS, n, std::max<size_t>(threads, 1));
  LUMORA_ASSERT(grid.window * (grid.ny - 1) <= SCALAR_BITS);
  const size_t dx = n / grid.nx;

  // One bucket array per worker, reused across its tiles: blst's tile kernel
  // wants zeroed buckets and leaves them zeroed.
  tbb::enumerable_thread_specific<std::vector<limb_t>> scratch(bucket_limbs(grid.window));
  std::vector<blst_p1> tiles(grid.nx * grid.ny);
  lumora_bls12_381::parallel_for(
      tbb::blocked_range<size_t>(0, tiles.size(), 1),
      [&](const tbb::blocked_range<size_t>& range) {
        limb_t* buckets = scratch.local().data();
        for (size_t t = range.begin(); t != range.end(); ++t) {
          const size_t row = t / grid.nx;
          const size_t x = t % grid.nx;
          const size_t begin = x * dx;
          const size_t count = x + 1 == grid.nx ? n - begin : dx;
          tiles[t] = tile(points, scalar_bytes, begin, count, grid.window * (grid.ny - 1 - row),
                          grid.window, buckets);
        }
      },
      tbb::simple_partitioner());
  return fold_rows(tiles, grid);
}

}  // namespace lumora_bls12_381
