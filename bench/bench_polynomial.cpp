// Transforms over field elements and G1 points.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/polynomial/domain.hpp"
#include "cryptography/polynomial/fft.hpp"

namespace {

using lumora_bench::measure;
using lumora_polynomial::Domain;

// The textbook transform the library's is measured against: one bit reversal,
// then log2 n stages of butterflies with running-product twiddles, no
// shortcuts, no chunking.
void reference_fft(std::vector<blst_fr>& a, const blst_fr& root) {
  const size_t n = a.size();
  // This is an in-place bit-reversal permutation that is correct only when n is a power of two. j
  // holds i with its bits reversed and is advanced by adding one from the top bit down: the inner
  // loop clears the carried high bits, then the next bit is set. For n = 8: i=1 gives j=4, i=2
  // gives j=2, and i=3 gives j=6.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swapping only when i < j moves each pair once; a second swap would undo the first.
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    // Each stage's twiddle step is root^(n/len). For n = 8192, the stage len = 2 uses root^4096,
    // and the last stage (len = n) uses root itself.
    const blst_fr w_len = lumora_bls12_381::fr_pow(root, n / len);
    for (size_t start = 0; start < n; start += len) {
      // w restarts at one in every block and is multiplied by w_len after each butterfly, so
      // butterfly j uses w_len^j.
      blst_fr w = lumora_bls12_381::fr_one();
      for (size_t j = 0; j < len / 2; ++j) {
        // u keeps the old top value, because a[start + j] is overwritten before the subtraction
        // needs it.
        const blst_fr u = a[start + j];
        blst_fr v;
        blst_fr_mul(&v, &a[start + j + len / 2], &w);
        blst_fr_add(&a[start + j], &u, &v);
        blst_fr_sub(&a[start + j + len / 2], &u, &v);
        blst_fr_mul(&w, &w, &w_len);
      }
    }
  }
}

// The domain supplies only the generator. Each iteration transforms the previous iteration's
// output in place, and BM_FieldFft8192 does the same, so both time the same amount of work.
void BM_FieldFft8192Reference(benchmark::State& state) {
  const Domain d(8192);
  auto values = lumora_bench::random_scalars(8192);
  measure(state, [&] {
    reference_fft(values, d.generator);
    benchmark::DoNotOptimize(values.data());
  });
}

void BM_FieldFft8192(benchmark::State& state) {
  const Domain d(8192);
  auto values = lumora_bench::random_scalars(8192);
  measure(state, [&] {
    lumora_polynomial::fft_inplace(d.omegas, d.twiddle_factors_bo, std::span(values));
    benchmark::DoNotOptimize(values.data());
  });
}

void BM_G1Fft128(benchmark::State& state) {
  const Domain d(128);
  const auto points = lumora_bench::random_g1_jacobian(128);
  // fft_g1 returns a new vector of points, which is kept alive through its data pointer.
  measure(state, [&] { benchmark::DoNotOptimize(d.fft_g1(points).data()); });
}

// The FK20 prover's shape: 128 points in, the first 64 kept.
void BM_IfftG1Truncated128(benchmark::State& state) {
  const Domain d(128);
  const auto points = lumora_bench::random_g1_jacobian(128);
  measure(state, [&] { benchmark::DoNotOptimize(d.ifft_g1_truncated(points, 64).data()); });
}

void BM_DomainNew8192(benchmark::State& state) {
  measure(state, [&] {
    // The whole construction of an 8192-point domain is timed, including its tables of roots.
    Domain d(8192);
    benchmark::DoNotOptimize(d.roots.data());
  });
}

// The EIP-4844 verifiers' value of a blob polynomial at the challenge:
// inverse FFT, then Horner's rule.
void BM_InverseFftThenHorner4096(benchmark::State& state) {
  const Domain domain(4096);
  const std::vector<blst_fr> values = lumora_bench::random_scalars(4096, 11);
  // z comes from a call separate from the one that produces the blob values.
  const blst_fr z = lumora_bench::random_scalars(1, 12)[0];
  measure(state, [&] {
    const std::vector<blst_fr> coefficients =
        lumora_polynomial::coefficients_from_bit_reversed(domain, values);
    // Horner's rule runs from the highest coefficient down, computing y = y·z + c_i. For three
    // coefficients this gives ((c2)·z + c1)·z + c0. The `i-- > 0` form reaches index 0 without
    // unsigned wrap, and an empty vector leaves y at zero.
    blst_fr y{};
    for (size_t i = coefficients.size(); i-- > 0;) {
      blst_fr_mul(&y, &y, &z);
      blst_fr_add(&y, &y, &coefficients[i]);
    }
    benchmark::DoNotOptimize(y);
  });
}

}  // namespace

BENCHMARK(BM_FieldFft8192Reference)->Apply(lumora_bench::one_thread);
BENCHMARK(BM_FieldFft8192)->Apply(lumora_bench::one_and_all_threads);
BENCHMARK(BM_G1Fft128)->Apply(lumora_bench::one_and_all_threads);
BENCHMARK(BM_IfftG1Truncated128)->Apply(lumora_bench::one_and_all_threads);
BENCHMARK(BM_DomainNew8192)->Apply(lumora_bench::one_thread);
BENCHMARK(BM_InverseFftThenHorner4096)->Apply(lumora_bench::one_and_all_threads);
