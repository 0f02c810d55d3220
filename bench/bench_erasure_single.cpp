#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "cryptography/erasure_codes/reed_solomon.hpp"
#include "cryptography/kzg_single_open/prover.hpp"
#include "cryptography/kzg_single_open/verifier.hpp"
#include "cryptography/testing/known_tau_setup.hpp"

namespace {

using lumora_testing::known_tau_setup;

const lumora_single_open::Prover& prover() {
  static const lumora_single_open::Prover p(known_tau_setup().g1);
  return p;
}

const lumora_single_open::Verifier& verifier() {
  static const lumora_single_open::Verifier v(known_tau_setup().g1, known_tau_setup().g2);
  return v;
}

// The yardstick of this file's targets.
void BM_G1Lincomb4096_Yardstick(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  const auto scalars = lumora_bench::random_scalars(4096);
  const auto& points = known_tau_setup().g1;
  for (auto _ : state) {
    auto r = lumora_bls12_381::lincomb::g1_lincomb(points, scalars);
    benchmark::DoNotOptimize(r);
  }
}

void BM_RecoverPolynomial64Missing(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  const lumora_erasure_codes::ReedSolomon rs;
  lumora_testing::FrRng rng(2);
  const auto codeword = rs.evaluation_domain.fft_scalars(rng.vector(4096));
  std::vector<uint64_t> missing;
  for (uint64_t b = 0; b < 128; b += 2) missing.push_back(b);
  for (auto _ : state) {
    auto r = rs.recover_polynomial_coefficient(codeword, missing);
    benchmark::DoNotOptimize(r);
  }
}

void BM_ComputeKzgProof(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  lumora_testing::FrRng rng(3);
  const auto poly = rng.vector(4096);
  const blst_fr z = rng.next();
  for (auto _ : state) {
    auto r = prover().compute_kzg_proof(poly, z);
    benchmark::DoNotOptimize(r);
  }
}

void BM_VerifyKzgProof(benchmark::State& state) {
  lumora_testing::FrRng rng(4);
  const auto poly = rng.vector(4096);
  const blst_fr z = rng.next();
  const auto [proof, y] = prover().compute_kzg_proof(poly, z);
  const blst_p1_affine commitment = known_tau_setup().commit_by_tau(poly);
  for (auto _ : state) {
    auto r = verifier().verify_kzg_proof(commitment, z, y, proof);
    if (!r.has_value()) state.SkipWithError("proof rejected");
  }
}

void BM_VerifyKzgProofBatch64(benchmark::State& state) {
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  lumora_testing::FrRng rng(5);
  std::vector<blst_p1_affine> commitments, proofs;
  std::vector<blst_fr> zs, ys, r_powers;
  const blst_fr r = rng.next();
  blst_fr power = lumora_testing::fr_u64(1);
  for (int i = 0; i < 64; ++i) {
    const auto poly = rng.vector(4096);
    zs.push_back(rng.next());
    const auto [proof, y] = prover().compute_kzg_proof(poly, zs.back());
    commitments.push_back(known_tau_setup().commit_by_tau(poly));
    proofs.push_back(proof);
    ys.push_back(y);
    r_powers.push_back(power);
    blst_fr_mul(&power, &power, &r);
  }
  for (auto _ : state) {
    auto res = verifier().verify_kzg_proof_batch(commitments, zs, ys, proofs, r_powers);
    if (!res.has_value()) state.SkipWithError("batch rejected");
  }
}

// Arg: threads of the task pool (and so of the multi-scalar multiplications).
void thread_args(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1);
  const int all = static_cast<int>(std::thread::hardware_concurrency());
  if (all > 1) b->Arg(all);
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_G1Lincomb4096_Yardstick)->Apply(thread_args);
BENCHMARK(BM_RecoverPolynomial64Missing)->Apply(thread_args);
BENCHMARK(BM_ComputeKzgProof)->Apply(thread_args);
BENCHMARK(BM_VerifyKzgProof)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_VerifyKzgProofBatch64)->Apply(thread_args);
