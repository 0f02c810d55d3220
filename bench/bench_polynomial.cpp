#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/polynomial/domain.hpp"
#include "cryptography/polynomial/fft.hpp"

namespace {

using lumora_polynomial::Domain;

// The textbook transform the library's is measured against: one bit reversal,
// then log2 n stages of butterflies with running-product twiddles, no
// shortcuts, no chunking.
void reference_fft(std::vector<blst_fr>& a, const blst_fr& root) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const blst_fr w_len = lumora_bls12_381::fr_pow(root, n / len);
    for (size_t start = 0; start < n; start += len) {
      blst_fr w = lumora_bls12_381::fr_one();
      for (size_t j = 0; j < len / 2; ++j) {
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

void BM_FieldFft8192Reference(benchmark::State& state) {
  const Domain d(8192);
  auto values = lumora_bench::random_scalars(8192);
  for (auto _ : state) {
    reference_fft(values, d.generator);
    benchmark::DoNotOptimize(values.data());
  }
}

void BM_FieldFft8192(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  const Domain d(8192);
  auto values = lumora_bench::random_scalars(8192);
  for (auto _ : state) {
    lumora_polynomial::fft_inplace(d.omegas, d.twiddle_factors_bo, std::span(values));
    benchmark::DoNotOptimize(values.data());
  }
}

void BM_G1Fft128(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  const Domain d(128);
  const auto points = lumora_bench::random_g1_jacobian(128);
  for (auto _ : state) {
    auto out = d.fft_g1(points);
    benchmark::DoNotOptimize(out.data());
  }
}

// The FK20 prover's shape: 128 points in, the first 64 kept.
void BM_IfftG1Truncated128(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  const Domain d(128);
  const auto points = lumora_bench::random_g1_jacobian(128);
  for (auto _ : state) {
    auto out = d.ifft_g1_truncated(points, 64);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_DomainNew8192(benchmark::State& state) {
  for (auto _ : state) {
    Domain d(8192);
    benchmark::DoNotOptimize(d.roots.data());
  }
}

const int kAllThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

}  // namespace

BENCHMARK(BM_FieldFft8192Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldFft8192)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(kAllThreads)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_G1Fft128)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(kAllThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IfftG1Truncated128)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(kAllThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DomainNew8192)->Unit(benchmark::kMicrosecond);
