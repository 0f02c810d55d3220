// FK20 below the byte encodings: all 128 cell proofs of one polynomial with
// and without window tables, and the batch check of its 128 cells.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/kzg_multi_open/fk20/prover.hpp"
#include "cryptography/kzg_multi_open/fk20/verifier.hpp"
#include "cryptography/polynomial/domain.hpp"
#include "testing/known_tau_fk20.hpp"

namespace {

using lumora_bench::measure;
using lumora_multi_open::FK20Prover;
using lumora_multi_open::FK20Verifier;
using lumora_multi_open::ProverInput;

// The vector is built on the first call and the same one is returned afterwards, so every
// benchmark here proves and verifies one and the same polynomial of 4096 scalars.
const std::vector<blst_fr>& blob() {
  static const std::vector<blst_fr> values = lumora_bench::random_scalars(4096, 7);
  return values;
}

// `windowed` chooses between the two provers returned by known_tau_fk20_prover. Each iteration
// computes every cell proof of the blob from its data form.
void BM_FK20Prove(benchmark::State& state, bool windowed) {
  const FK20Prover& p =
      lumora_testing::known_tau_fk20_prover(windowed);  // built before the thread limit applies
  measure(state, [&] {
    benchmark::DoNotOptimize(p.compute_multi_opening_proofs(ProverInput::Data{blob()}));
  });
}

void BM_FK20Verify128Cells(benchmark::State& state) {
  const FK20Prover& p = lumora_testing::known_tau_fk20_prover(true);
  // The commitment treats the blob values as bit-reversed evaluations on the prover's domain. They
  // are turned into coefficients, committed with the prover's commit key and converted to affine
  // form, giving a list of exactly one commitment.
  const std::vector<blst_p1_affine> commitments = {
      lumora_bls12_381::p1_to_affine(p.commit_key.commit(
          lumora_polynomial::coefficients_from_bit_reversed(p.polynomial_domain, blob())))};
  const auto [proofs, cells] = p.compute_multi_opening_proofs(ProverInput::Data{blob()});
  // All 128 cells point at commitment 0, and cell k carries index k, which matches the order in
  // which the prover returned cells and proofs.
  const std::vector<uint64_t> commitment_indices(128, 0);
  std::vector<uint64_t> cell_indices(128);
  for (uint64_t k = 0; k < 128; ++k) cell_indices[k] = k;
  const FK20Verifier& v = lumora_testing::known_tau_fk20_verifier();
  // The closure yields whether verification produced a value. Setup, proving and commitment stay
  // outside the timed part.
  measure(state, [&] {
    return v.verify_multi_opening(commitments, commitment_indices, cell_indices, cells, proofs)
        .has_value();
  });
}

BENCHMARK_CAPTURE(BM_FK20Prove, Window8, true)->Apply(lumora_bench::one_and_all_threads);
BENCHMARK_CAPTURE(BM_FK20Prove, NoPrecompute, false)->Apply(lumora_bench::one_and_all_threads);
BENCHMARK(BM_FK20Verify128Cells)->Apply(lumora_bench::one_and_all_threads);

}  // namespace
