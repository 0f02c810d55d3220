// Reed-Solomon recovery and the single-point prover and verifier, below the
// byte encodings.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/erasure_codes/reed_solomon.hpp"
#include "cryptography/kzg_single_open/prover.hpp"
#include "cryptography/kzg_single_open/verifier.hpp"
#include "testing/known_tau_setup.hpp"

namespace {

using lumora_bench::measure;
using lumora_testing::known_tau_setup;

const lumora_single_open::Prover& prover() {
  // Built once from the known-tau setup's G1 points and shared by the prover and verifier cases.
  static const lumora_single_open::Prover p(known_tau_setup().g1);
  return p;
}

const lumora_single_open::Verifier& verifier() {
  static const lumora_single_open::Verifier v(known_tau_setup().g1, known_tau_setup().g2);
  return v;
}

// Every other block missing: the decoder's worst case, 64 erasures.
void BM_RecoverPolynomial64Missing(benchmark::State& state) {
  const lumora_erasure_codes::ReedSolomon rs;
  lumora_testing::FrRng rng(2);
  // The codeword is the transform of 4096 random coefficients, so a recovered polynomial exists.
  const auto codeword = rs.evaluation_domain.fft_scalars(rng.vector(4096));
  std::vector<uint64_t> missing;
  // Indices 0, 2, ..., 126 give 64 missing blocks out of 128.
  for (uint64_t b = 0; b < 128; b += 2) missing.push_back(b);
  measure(state, [&] { return rs.recover_polynomial_coefficient(codeword, missing).has_value(); });
}

void BM_ComputeKzgProof(benchmark::State& state) {
  lumora_testing::FrRng rng(3);
  const auto poly = rng.vector(4096);
  const blst_fr z = rng.next();
  // Calling prover() here forces its one-time construction before timing starts.
  prover();
  measure(state, [&] { benchmark::DoNotOptimize(prover().compute_kzg_proof(poly, z)); });
}

void BM_VerifyKzgProof(benchmark::State& state) {
  lumora_testing::FrRng rng(4);
  const auto poly = rng.vector(4096);
  const blst_fr z = rng.next();
  const auto [proof, y] = prover().compute_kzg_proof(poly, z);
  // The commitment is made directly from the known tau, not through the prover.
  const blst_p1_affine commitment = known_tau_setup().commit_by_tau(poly);
  // Forces the verifier's construction outside the timed span.
  verifier();
  measure(state, [&] { return verifier().verify_kzg_proof(commitment, z, y, proof).has_value(); });
}

void BM_VerifyKzgProofBatch64(benchmark::State& state) {
  lumora_testing::FrRng rng(5);
  std::vector<blst_p1_affine> commitments, proofs;
  std::vector<blst_fr> zs, ys, r_powers;
  const blst_fr r = rng.next();
  blst_fr power = lumora_testing::fr_u64(1);
  // Each of the 64 entries gets its own polynomial and point. The weights are 1, r, r^2, ...,
  // r^63, because each power is stored before it is multiplied by r.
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
  measure(state, [&] {
    return verifier().verify_kzg_proof_batch(commitments, zs, ys, proofs, r_powers).has_value();
  });
}

}  // namespace

BENCHMARK(BM_RecoverPolynomial64Missing)->Apply(lumora_bench::one_and_all_threads);
BENCHMARK(BM_ComputeKzgProof)->Apply(lumora_bench::one_and_all_threads);
BENCHMARK(BM_VerifyKzgProof)->Apply(lumora_bench::one_thread);
BENCHMARK(BM_VerifyKzgProofBatch64)->Apply(lumora_bench::one_and_all_threads);
