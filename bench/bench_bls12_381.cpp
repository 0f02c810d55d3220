// Bulk G1 arithmetic: the pieces the operations are made of.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/fixed_base_msm.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/bls12_381/pairings.hpp"
#include "serialization/serialization.hpp"

namespace {

using lumora_bench::measure;

// Point count shared by the large linear-combination and batch-normalization cases below.
constexpr size_t MSM_POINTS = 4096;

// The function-local static is built on first call and then reused by every benchmark and thread
// count that asks, so point generation never falls inside a timed span and happens once per
// process.
const std::vector<blst_p1_affine>& msm_points() {
  static const auto points = lumora_bench::random_g1_affine(MSM_POINTS);
  return points;
}

// Built once, like the points, and index-aligned with them: scalar i multiplies point i.
const std::vector<blst_fr>& msm_scalars() {
  static const auto scalars = lumora_bench::random_scalars(MSM_POINTS);
  return scalars;
}

// Both inputs are fetched before measure starts, so their one-time generation is not timed. The
// thread count comes from state.range(0), which measure applies.
void BM_g1_lincomb_4096(benchmark::State& state) {
  const auto& points = msm_points();
  const auto& scalars = msm_scalars();
  measure(state, [&] {
    // DoNotOptimize keeps the result from being discarded. The lambda returns nothing, so measure
    // never marks this case as failed.
    benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(points, scalars));
  });
}
BENCHMARK(BM_g1_lincomb_4096)->Apply(lumora_bench::one_and_all_threads);

// The shape of the cell verifier's combinations of one blob's proofs.
void BM_g1_lincomb_128(benchmark::State& state) {
  // Seeds 3 and 4 keep these inputs independent of the cached 4096-point ones. They are generated
  // on each call of the benchmark function, before timing.
  const auto points = lumora_bench::random_g1_affine(128, 3);
  const auto scalars = lumora_bench::random_scalars(128, 4);
  measure(state, [&] {
    benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(points, scalars));
  });
}
BENCHMARK(BM_g1_lincomb_128)->Apply(lumora_bench::one_and_all_threads);

// 64 generators, the shape of one Toeplitz column product.
void fixed_base_msm_64(benchmark::State& state, lumora_bls12_381::PrecomputeMode mode) {
  // Construction, with whatever tables the mode builds, happens outside measure, so only
  // msm(scalars) is timed. Seed 5 gives both modes the same generators.
  const lumora_bls12_381::FixedBaseMSM msm(lumora_bench::random_g1_affine(64, 5), mode);
  const auto scalars = lumora_bench::random_scalars(64, 6);
  measure(state, [&] { benchmark::DoNotOptimize(msm.msm(scalars)); });
}
// Separate wrappers exist because BENCHMARK takes a function of the state alone.
void BM_fixed_base_msm_64_plain(benchmark::State& state) {
  fixed_base_msm_64(state, lumora_bls12_381::PrecomputeMode::no_precompute());
}
void BM_fixed_base_msm_64_window8(benchmark::State& state) {
  fixed_base_msm_64(state, lumora_bls12_381::PrecomputeMode::window(8));
}
BENCHMARK(BM_fixed_base_msm_64_plain)->Apply(lumora_bench::one_thread);
BENCHMARK(BM_fixed_base_msm_64_window8)->Apply(lumora_bench::one_thread);

// Times only the construction of the window-8 table over the same seed-5 generators.
void BM_fixed_base_msm_window8_build_64(benchmark::State& state) {
  const auto generators = lumora_bench::random_g1_affine(64, 5);
  measure(state,
          [&] { benchmark::DoNotOptimize(lumora_bls12_381::FixedBaseMSMWindow(generators, 8)); });
}
BENCHMARK(BM_fixed_base_msm_window8_build_64)->Apply(lumora_bench::one_thread);

void BM_g1_batch_normalize_4096(benchmark::State& state) {
  // Jacobian inputs with non-trivial Z give normalization real inversions to do.
  const auto points = lumora_bench::random_g1_jacobian(MSM_POINTS, 7);
  measure(state, [&] { benchmark::DoNotOptimize(lumora_bls12_381::g1_batch_normalize(points)); });
}
BENCHMARK(BM_g1_batch_normalize_4096)->Apply(lumora_bench::one_and_all_threads);

// One butterfly multiplication of the G1 transforms.
void BM_p1_mult(benchmark::State& state) {
  // Each call copies the single element out of a temporary one-element vector.
  const blst_p1 point = lumora_bench::random_g1_jacobian(1, 9)[0];
  const blst_fr scalar = lumora_bench::random_scalars(1, 10)[0];
  measure(state, [&] { benchmark::DoNotOptimize(lumora_bls12_381::p1_mult(point, scalar)); });
}
BENCHMARK(BM_p1_mult)->Apply(lumora_bench::one_thread);

// Decompression with the curve and subgroup tests: the cost of every proof
// and commitment a verifier takes.
void BM_deserialize_compressed_g1(benchmark::State& state) {
  // The bytes are compressed once, outside timing, from a valid subgroup point. Decoding should
  // therefore succeed, and the bool result lets measure flag a failure.
  const blst_p1_affine point = lumora_bench::random_g1_affine(1, 11)[0];
  lumora_serialization::KZGProof bytes;
  blst_p1_affine_compress(bytes.data(), &point);
  measure(state, [&] {
    return lumora_serialization::deserialize_compressed_g1(lumora_serialization::Bytes48Ref(bytes))
        .has_value();
  });
}
BENCHMARK(BM_deserialize_compressed_g1)->Apply(lumora_bench::one_thread);

void BM_multi_pairings(benchmark::State& state) {
  const auto points = lumora_bench::random_g1_affine(2, 8);
  // One prepared G2 point, built from the generator before timing, serves both pairs.
  const lumora_bls12_381::PreparedG2 q(*blst_p2_affine_generator());
  measure(state, [&] {
    benchmark::DoNotOptimize(lumora_bls12_381::multi_pairings(points[0], q, points[1], q));
  });
}
BENCHMARK(BM_multi_pairings)->Apply(lumora_bench::one_thread);

}  // namespace
