#include "cryptography/polynomial/fft.hpp"

#include <tbb/blocked_range.h>
#include <tbb/partitioner.h>

#include <array>
#include <bit>
#include <cstddef>
#include <type_traits>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/polynomial/bit_reverse.hpp"

namespace lumora_polynomial {

namespace {

using lumora_bls12_381::fr_eq;
using lumora_bls12_381::fr_is_zero;
using lumora_bls12_381::fr_neg;
using lumora_bls12_381::fr_one;

// The twiddles the butterfly can apply without a multiplication.
struct Constants {
  blst_fr one;
  blst_fr minus_one;
};

const Constants& constants() {
  static const Constants c{fr_one(), fr_neg(fr_one())};
  return c;
}

enum class Twiddle { One, MinusOne, General };

inline Twiddle classify(const blst_fr& t, const Constants& k) {
  if (fr_eq(t, k.one)) return Twiddle::One;
  if (fr_eq(t, k.minus_one)) return Twiddle::MinusOne;
  return Twiddle::General;
}

// Group operations the butterfly needs, for field elements and G1 points.
template <class T>
struct Ops;

template <>
struct Ops<blst_fr> {
  static bool is_zero(const blst_fr& x) { return fr_is_zero(x); }
  static void neg(blst_fr& out, const blst_fr& x) { blst_fr_cneg(&out, &x, true); }
  static void scale(blst_fr& out, const blst_fr& x, const blst_fr& t) { blst_fr_mul(&out, &t, &x); }
  static void add(blst_fr& out, const blst_fr& a, const blst_fr& b) { blst_fr_add(&out, &a, &b); }
  static void sub(blst_fr& out, const blst_fr& a, const blst_fr& b) { blst_fr_sub(&out, &a, &b); }
};

template <>
struct Ops<blst_p1> {
  static bool is_zero(const blst_p1& p) { return blst_p1_is_inf(&p); }
  static void neg(blst_p1& out, const blst_p1& p) {
    out = p;
    blst_p1_cneg(&out, true);
  }
  static void scale(blst_p1& out, const blst_p1& p, const blst_fr& t) {
    out = lumora_bls12_381::p1_mult(p, t);
  }
  static void add(blst_p1& out, const blst_p1& a, const blst_p1& b) {
    blst_p1_add_or_double(&out, &a, &b);
  }
  static void sub(blst_p1& out, const blst_p1& a, const blst_p1& b) {
    blst_p1 neg_b;
    neg(neg_b, b);
    blst_p1_add_or_double(&out, &a, &neg_b);
  }
};

// (a, b) <- (a + t*b, a - t*b), skipping the multiplication when t is 1 or -1
// or b is zero. `kind` is classify(t), hoisted by callers that reuse t.
template <class T>
inline void butterfly(T& a, T& b, const blst_fr& t, Twiddle kind) {
  T u;
  switch (kind) {
    case Twiddle::One:
      u = b;
      break;
    case Twiddle::MinusOne:
      Ops<T>::neg(u, b);
      break;
    case Twiddle::General:
      if (Ops<T>::is_zero(b)) {
        b = a;  // t*b is zero: both outputs are a
        return;
      }
      Ops<T>::scale(u, b, t);
      break;
  }
  Ops<T>::sub(b, a, u);
  Ops<T>::add(a, a, u);
}

// Stages whose running products are worked out once per stage and chunk and
// reused by every block of the stage (the same values each block would
// compute), for blocks up to this many butterflies.
constexpr size_t SHARED_TWIDDLES = 128;

// Stages 0 .. F-1 of the iterative transform on one chunk of 2^F entries. The
// twiddles are running products of the stage root; the block walk alternates
// direction so each stage starts where the previous one ended.
template <class T>
void first_half(std::span<T> chunk, std::span<const blst_fr> omegas, unsigned stages,
                const Constants& k) {
  std::array<blst_fr, SHARED_TWIDDLES> twiddles;
  std::array<Twiddle, SHARED_TWIDDLES> kinds;
  for (unsigned s = 0; s < stages; ++s) {
    const size_t m = size_t{1} << s;
    const blst_fr& w_m = omegas[s];
    const size_t blocks = chunk.size() / (2 * m);
    const bool forward = s % 2 == 0;
    const bool shared = m <= SHARED_TWIDDLES && blocks > 1;
    if (shared && m > 1) {
      twiddles[1] = w_m;
      for (size_t j = 2; j < m; ++j) blst_fr_mul(&twiddles[j], &twiddles[j - 1], &w_m);
      for (size_t j = 1; j < m; ++j) kinds[j] = classify(twiddles[j], k);
    }
    for (size_t step = 0; step < blocks; ++step) {
      const size_t b = forward ? step : blocks - 1 - step;
      T* block = chunk.data() + b * 2 * m;
      butterfly(block[0], block[m], k.one, Twiddle::One);
      if (shared) {
        for (size_t j = 1; j < m; ++j) butterfly(block[j], block[j + m], twiddles[j], kinds[j]);
        continue;
      }
      blst_fr w = w_m;
      for (size_t j = 1; j < m; ++j) {
        butterfly(block[j], block[j + m], w, classify(w, k));
        if (j + 1 < m) blst_fr_mul(&w, &w, &w_m);
      }
    }
  }
}

// Stages F .. L-1 on chunk c of 2^S entries, after the middle bit reversal:
// stage s pairs entries 2^(L-1-s) apart, and block i of the chunk needs the
// single twiddle w^(2^(L-1-s) rev_s(k)) = twiddle_factors_bo[k], k = (c << (s-F)) + i.
template <class T>
void second_half(std::span<T> chunk, size_t c, std::span<const blst_fr> twiddle_factors_bo,
                 unsigned first, unsigned log_n, const Constants& k) {
  for (unsigned s = first; s < log_n; ++s) {
    const size_t m = size_t{1} << (log_n - 1 - s);
    const size_t blocks = chunk.size() / (2 * m);
    const bool forward = (s - first) % 2 == 0;
    for (size_t step = 0; step < blocks; ++step) {
      const size_t i = forward ? step : blocks - 1 - step;
      const blst_fr& t = twiddle_factors_bo[(c << (s - first)) + i];
      const Twiddle kind = classify(t, k);
      T* block = chunk.data() + i * 2 * m;
      for (size_t j = 0; j < m; ++j) butterfly(block[j], block[j + m], t, kind);
    }
  }
}

// Field transforms up to this size run every chunk on the calling thread: a
// chunk of a few dozen butterflies costs less than handing it to the pool,
// and these sizes (64, 128) are transformed many at a time by callers that
// already run in parallel. G1 chunks always go to the pool.
constexpr uint64_t INLINE_FIELD_TRANSFORM = 256;

// Runs body(chunk index) over every chunk on the task pool, one chunk per task;
// a lone chunk, or any small transform, stays on the calling thread.
template <class Body>
void for_each_chunk(size_t count, bool on_calling_thread, const Body& body) {
  if (on_calling_thread) {
    for (size_t c = 0; c < count; ++c) body(c);
    return;
  }
  if (count == 1) {
    body(size_t{0});
    return;
  }
  lumora_bls12_381::parallel_for(
      tbb::blocked_range<size_t>(0, count, 1),
      [&body](const tbb::blocked_range<size_t>& range) {
        for (size_t c = range.begin(); c != range.end(); ++c) body(c);
      },
      tbb::simple_partitioner());
}

template <class T>
void fft_inplace_impl(std::span<const blst_fr> omegas, std::span<const blst_fr> twiddle_factors_bo,
                      std::span<T> values) {
  const uint64_t n = values.size();
  if (n == 0) return;
  // Fixed text: callers match it exactly.
  if (!std::has_single_bit(n)) lumora::stop("n must be a power of two");
  const unsigned log_n = static_cast<unsigned>(std::countr_zero(n));
  const unsigned first = log_n - log_n / 2;
  const unsigned second = log_n / 2;
  // The tables must cover the stages; a mismatch is a caller bug, not data.
  LUMORA_ASSERT(omegas.size() >= first);
  LUMORA_ASSERT(twiddle_factors_bo.size() >= n / 2);
  const Constants& k = constants();
  const bool inline_chunks = std::is_same_v<T, blst_fr> && n <= INLINE_FIELD_TRANSFORM;

  bit_reverse_permute(values);

  const size_t first_size = size_t{1} << first;
  for_each_chunk(size_t{1} << second, inline_chunks, [&](size_t c) {
    first_half(values.subspan(c * first_size, first_size), omegas, first, k);
  });

  bit_reverse_permute(values);

  const size_t second_size = size_t{1} << second;
  for_each_chunk(size_t{1} << first, inline_chunks, [&](size_t c) {
    second_half(values.subspan(c * second_size, second_size), c, twiddle_factors_bo, first, log_n,
                k);
  });

  bit_reverse_permute(values);
}

}  // namespace

void fft_inplace(std::span<const blst_fr> omegas, std::span<const blst_fr> twiddle_factors_bo,
                 std::span<blst_fr> values) {
  fft_inplace_impl(omegas, twiddle_factors_bo, values);
}

void fft_inplace(std::span<const blst_fr> omegas, std::span<const blst_fr> twiddle_factors_bo,
                 std::span<blst_p1> values) {
  fft_inplace_impl(omegas, twiddle_factors_bo, values);
}

std::vector<blst_fr> precompute_twiddle_factors_bo(const blst_fr& g, uint64_t n) {
  if (n <= 1) return {};
  std::vector<blst_fr> twiddles = lumora_bls12_381::fr_powers(g, n / 2);
  bit_reverse_permute(std::span<blst_fr>(twiddles));
  return twiddles;
}

void dit(blst_fr& a, blst_fr& b, const blst_fr& t) { butterfly(a, b, t, classify(t, constants())); }

void dit(blst_p1& a, blst_p1& b, const blst_fr& t) { butterfly(a, b, t, classify(t, constants())); }

}  // namespace lumora_polynomial
