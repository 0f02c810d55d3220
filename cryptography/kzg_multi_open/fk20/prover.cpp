#include "cryptography/kzg_multi_open/fk20/prover.hpp"

#include <bit>
#include <span>

#include "common/stop.hpp"
#include "cryptography/bls12_381/batch_normalize.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"
#include "cryptography/kzg_multi_open/fk20/h_poly.hpp"

namespace lumora_multi_open {

namespace {

const CommitKey& checked_commit_key(const CommitKey& commit_key, uint64_t polynomial_bound,
                                    uint64_t points_per_proof, uint64_t number_of_points_to_open) {
  const uint64_t n = commit_key.g1s.size();
  const bool ok =
      std::has_single_bit(points_per_proof) && std::has_single_bit(number_of_points_to_open) &&
      number_of_points_to_open > points_per_proof && std::has_single_bit(polynomial_bound) &&
      n >= polynomial_bound && n > points_per_proof;
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(ok,
                "assertion failed: points_per_proof.is_power_of_two() &&\n"
                "                    number_of_points_to_open.is_power_of_two() &&\n"
                "                number_of_points_to_open > points_per_proof &&\n"
                "            polynomial_bound.is_power_of_two() &&\n"
                "        commit_key.g1s.len() >= polynomial_bound &&\n"
                "    commit_key.g1s.len() > points_per_proof");
  // The Toeplitz vectors are read from the end of the key, which must be the
  // power tau^(polynomial_bound - 1): with any point more, every proof is
  // wrong and nothing else would tell.
  LUMORA_EXPECT(n == polynomial_bound, "the commit key must hold exactly polynomial_bound points");
  return commit_key;
}

// The fixed vectors of the Toeplitz batch: the setup points but the last l,
// highest power first, stride-split into l vectors (vector i, entry b is
// [tau^(n-l-1-i-b*l)]), each padded with identities to a power of two.
std::vector<std::vector<blst_p1_affine>> toeplitz_setup_vectors(const CommitKey& commit_key,
                                                                uint64_t points_per_proof) {
  const auto& g1s = commit_key.g1s;
  std::vector<blst_p1_affine> setup(g1s.rbegin() + static_cast<ptrdiff_t>(points_per_proof),
                                    g1s.rend());
  auto vectors = stride_split(std::span<const blst_p1_affine>(setup), points_per_proof);
  for (auto& v : vectors) v.resize(std::bit_ceil(v.size()), blst_p1_affine{});
  return vectors;
}

}  // namespace

FK20Prover::FK20Prover(CommitKey commit_key_in, uint64_t polynomial_bound,
                       uint64_t points_per_proof_in, uint64_t number_of_points_to_open_in,
                       PrecomputeMode mode)
    : batch_toeplitz(toeplitz_setup_vectors(
                         checked_commit_key(commit_key_in, polynomial_bound, points_per_proof_in,
                                            number_of_points_to_open_in),
                         points_per_proof_in),
                     mode),
      proof_domain(number_of_points_to_open_in / points_per_proof_in),
      evaluation_domain(number_of_points_to_open_in),
      polynomial_domain(polynomial_bound),
      commit_key(std::move(commit_key_in)),
      points_per_proof(points_per_proof_in),
      number_of_points_to_open(number_of_points_to_open_in) {}

std::pair<std::vector<blst_p1_affine>, std::vector<std::vector<blst_fr>>>
FK20Prover::compute_multi_opening_proofs(ProverInput input) const {
  std::vector<blst_fr> coefficients;
  if (auto* data = std::get_if<ProverInput::Data>(&input.value)) {
    coefficients = lumora_polynomial::coefficients_from_bit_reversed(polynomial_domain,
                                                                     std::move(data->values));
  } else {
    coefficients = std::move(std::get<ProverInput::PolyCoeff>(input.value).coefficients);
  }

  // The cells do not depend on the proofs: they are computed alongside, on
  // threads the proofs' transforms leave idle, from a copy of the
  // coefficients.
  std::vector<blst_p1_affine> affine_proofs;
  std::vector<std::vector<blst_fr>> cells;
  lumora_bls12_381::parallel_invoke(
      [&] {
        std::vector<blst_p1> h =
            h_polynomial_commitments(batch_toeplitz, coefficients, points_per_proof);
        std::vector<blst_p1> proofs = proof_domain.fft_g1(std::move(h));
        reverse_bit_order(proofs);
        affine_proofs = lumora_bls12_381::g1_batch_normalize(proofs);
      },
      [&] { cells = compute_coset_evaluations(coefficients); });
  return {std::move(affine_proofs), std::move(cells)};
}

std::vector<std::vector<blst_fr>> FK20Prover::compute_coset_evaluations(
    std::vector<blst_fr> coefficients) const {
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(points_per_proof != 0, "chunk size must be non-zero");
  std::vector<blst_fr> evaluations = evaluation_domain.fft_scalars(std::move(coefficients));
  reverse_bit_order(evaluations);

  const size_t num_cells = evaluations.size() / points_per_proof;
  std::vector<std::vector<blst_fr>> cells;
  cells.reserve(num_cells);
  for (size_t k = 0; k < num_cells; ++k) {
    const auto first = evaluations.begin() + static_cast<ptrdiff_t>(k * points_per_proof);
    cells.emplace_back(first, first + static_cast<ptrdiff_t>(points_per_proof));
  }
  return cells;
}

}  // namespace lumora_multi_open
