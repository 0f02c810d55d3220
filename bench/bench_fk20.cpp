// FK20: all 128 cell proofs of one blob, and the batch check of its 128
// cells, each set against one 4096-point g1_lincomb (a blob commitment)
// timed in the same run with the same thread count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"
#include "cryptography/kzg_multi_open/fk20/prover.hpp"
#include "cryptography/kzg_multi_open/fk20/verifier.hpp"
#include "cryptography/testing/known_tau_setup.hpp"

namespace {

using lumora_multi_open::CommitKey;
using lumora_multi_open::FK20Prover;
using lumora_multi_open::FK20Verifier;
using lumora_multi_open::PrecomputeMode;
using lumora_multi_open::ProverInput;
using lumora_multi_open::VerificationKey;

const lumora_testing::KnownTauSetup& setup() { return lumora_testing::known_tau_setup(); }

const FK20Prover& prover(bool windowed) {
  static const FK20Prover window(CommitKey(setup().g1), 4096, 64, 8192, PrecomputeMode::window(8));
  static const FK20Prover plain(CommitKey(setup().g1), 4096, 64, 8192,
                                PrecomputeMode::no_precompute());
  return windowed ? window : plain;
}

const FK20Verifier& verifier() {
  static const FK20Verifier v(
      VerificationKey(std::vector<blst_p1_affine>(setup().g1.begin(), setup().g1.begin() + 65),
                      setup().g2, 64, 4096),
      8192);
  return v;
}

const std::vector<blst_fr>& blob() {
  static const std::vector<blst_fr> values = lumora_bench::random_scalars(4096, 7);
  return values;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times the operation against one 4096-point g1_lincomb run right after it
// in every iteration, so the ratio holds under the same load and threads.
template <class Op>
void run_against_lincomb(benchmark::State& state, const Op& op) {
  const std::vector<blst_fr> scalars = lumora_bench::random_scalars(4096, 3);
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  double op_seconds = 0;
  double lincomb_seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    op();
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    op_seconds += elapsed;

    start = Clock::now();
    benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(setup().g1, scalars));
    lincomb_seconds += seconds_since(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["lincomb_ms"] = lincomb_seconds / iterations * 1e3;
  state.counters["x_lincomb"] = op_seconds / lincomb_seconds;
}

void BM_FK20Baseline_G1Lincomb4096(benchmark::State& state) {
  const std::vector<blst_fr> scalars = lumora_bench::random_scalars(4096, 4);
  run_against_lincomb(state, [&] {
    benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(setup().g1, scalars));
  });
}

void BM_FK20Prove(benchmark::State& state, bool windowed) {
  const FK20Prover& p = prover(windowed);  // built before the thread limit applies
  run_against_lincomb(state, [&] {
    benchmark::DoNotOptimize(p.compute_multi_opening_proofs(ProverInput::Data{blob()}));
  });
}

void BM_FK20Verify128Cells(benchmark::State& state) {
  const FK20Prover& p = prover(true);
  std::vector<blst_fr> natural = blob();
  lumora_multi_open::reverse_bit_order(natural);
  const std::vector<blst_p1_affine> commitments = {lumora_bls12_381::p1_to_affine(
      p.commit_key.commit(p.polynomial_domain.ifft_scalars(std::move(natural))))};
  const auto [proofs, cells] = p.compute_multi_opening_proofs(ProverInput::Data{blob()});
  const std::vector<uint64_t> commitment_indices(128, 0);
  std::vector<uint64_t> cell_indices(128);
  for (uint64_t k = 0; k < 128; ++k) cell_indices[k] = k;
  const FK20Verifier& v = verifier();

  run_against_lincomb(state, [&] {
    const auto result =
        v.verify_multi_opening(commitments, commitment_indices, cell_indices, cells, proofs);
    if (!result.has_value()) state.SkipWithError("valid batch rejected");
  });
}

void thread_counts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1);
  const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (all > 1) b->Arg(all);
  b->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_FK20Baseline_G1Lincomb4096)->Apply(thread_counts);
BENCHMARK_CAPTURE(BM_FK20Prove, Window8, true)->Apply(thread_counts);
BENCHMARK_CAPTURE(BM_FK20Prove, NoPrecompute, false)->Apply(thread_counts);
BENCHMARK(BM_FK20Verify128Cells)->Apply(thread_counts);

}  // namespace
