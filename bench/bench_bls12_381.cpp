#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/fixed_base_msm.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/bls12_381/pairings.hpp"

namespace {

constexpr size_t kMsmPoints = 4096;

const std::vector<blst_p1_affine>& msm_points() {
  static const auto points = lumora_bench::random_g1_affine(kMsmPoints);
  return points;
}

const std::vector<blst_fr>& msm_scalars() {
  static const auto scalars = lumora_bench::random_scalars(kMsmPoints);
  return scalars;
}

// The yardstick: blst's own single-threaded Pippenger on canonical scalars.
void BM_blst_pippenger_4096(benchmark::State& state) {
  const auto& points = msm_points();
  const auto bytes = lumora_bench::scalars_le_bytes(msm_scalars());
  std::vector<limb_t> scratch(blst_p1s_mult_pippenger_scratch_sizeof(kMsmPoints) / sizeof(limb_t));
  const blst_p1_affine* point_list[2] = {points.data(), nullptr};
  const uint8_t* scalar_list[2] = {bytes.data(), nullptr};
  for (auto _ : state) {
    blst_p1 out;
    blst_p1s_mult_pippenger(&out, point_list, kMsmPoints, scalar_list, 255, scratch.data());
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_blst_pippenger_4096)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_g1_lincomb_4096(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  const auto& points = msm_points();
  const auto& scalars = msm_scalars();
  for (auto _ : state) {
    benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(points, scalars));
  }
}
BENCHMARK(BM_g1_lincomb_4096)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_g1_lincomb_64(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(1);
  const auto points = lumora_bench::random_g1_affine(64, 3);
  const auto scalars = lumora_bench::random_scalars(64, 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(points, scalars));
  }
}
BENCHMARK(BM_g1_lincomb_64)->Unit(benchmark::kMicrosecond);

// 64 generators, the shape of one Toeplitz column product; one thread.
void fixed_base_msm_64(benchmark::State& state, lumora_bls12_381::PrecomputeMode mode) {
  lumora_bench::ThreadLimit limit(1);
  const lumora_bls12_381::FixedBaseMSM msm(lumora_bench::random_g1_affine(64, 5), mode);
  const auto scalars = lumora_bench::random_scalars(64, 6);
  for (auto _ : state) benchmark::DoNotOptimize(msm.msm(scalars));
}
void BM_fixed_base_msm_64_plain(benchmark::State& state) {
  fixed_base_msm_64(state, lumora_bls12_381::PrecomputeMode::no_precompute());
}
void BM_fixed_base_msm_64_window8(benchmark::State& state) {
  fixed_base_msm_64(state, lumora_bls12_381::PrecomputeMode::window(8));
}
BENCHMARK(BM_fixed_base_msm_64_plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fixed_base_msm_64_window8)->Unit(benchmark::kMicrosecond);

void BM_fixed_base_msm_window8_build_64(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(1);
  const auto generators = lumora_bench::random_g1_affine(64, 5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(lumora_bls12_381::FixedBaseMSMWindow(generators, 8));
  }
}
BENCHMARK(BM_fixed_base_msm_window8_build_64)->Unit(benchmark::kMillisecond);

void BM_g1_batch_normalize_4096(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  const auto points = lumora_bench::random_g1_jacobian(kMsmPoints, 7);
  for (auto _ : state) benchmark::DoNotOptimize(lumora_bls12_381::g1_batch_normalize(points));
}
BENCHMARK(BM_g1_batch_normalize_4096)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_multi_pairings(benchmark::State& state) {
  const auto points = lumora_bench::random_g1_affine(2, 8);
  const lumora_bls12_381::PreparedG2 q(*blst_p2_affine_generator());
  for (auto _ : state) {
    benchmark::DoNotOptimize(lumora_bls12_381::multi_pairings(points[0], q, points[1], q));
  }
}
BENCHMARK(BM_multi_pairings)->Unit(benchmark::kMicrosecond);

}  // namespace
