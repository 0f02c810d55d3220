/*
 * Implements the blob-side prover operations: commitment, cells, and cells with proofs. Each first
 * decodes the blob through decode_blob and returns early on failure. The commitment and cells
 * paths convert the bit-reversed evaluations into monomial coefficients over the FK20 prover's
 * polynomial domain. They then commit to them or evaluate them on cosets, and the result is
 * returned as compressed or serialized bytes.
 */
#include "eip7594/prover.hpp"

#include <utility>

#include "cryptography/polynomial/domain.hpp"

namespace lumora {

namespace prover {

LumoraResult<std::vector<blst_fr>> decode_blob(BlobRef blob) {
  auto scalars = lumora_serialization::deserialize_blob_to_scalars(blob);
  // The failure is wrapped as top-level Serialization(..), unlike the EIP-4844 operations, which
  // wrap it as EIP4844(Serialization(..)).
  if (!scalars) return Err(errors::error::Serialization{std::move(scalars).error()});
  return std::move(*scalars);
}

}  // namespace prover

LumoraResult<KZGCommitment> DASContext::blob_to_kzg_commitment(BlobRef blob) const {
  auto scalars = prover::decode_blob(blob);
  if (!scalars) return Err(std::move(scalars).error());
  const auto& fk20 = prover_ctx.fk20_prover;
  const std::vector<blst_fr> coefficients = lumora_polynomial::coefficients_from_bit_reversed(
      fk20.polynomial_domain, std::move(*scalars));
  const blst_p1 commitment = fk20.commit_key.commit(coefficients);

  blst_p1_affine affine;
  // `commit` yields a projective point, but compression takes an affine one.
  blst_p1_to_affine(&affine, &commitment);
  KZGCommitment out;
  blst_p1_affine_compress(out.data(), &affine);
  return out;
}

LumoraResult<Cells> DASContext::compute_cells(BlobRef blob) const {
  auto scalars = prover::decode_blob(blob);
  if (!scalars) return Err(std::move(scalars).error());
  const auto& fk20 = prover_ctx.fk20_prover;
  std::vector<blst_fr> coefficients = lumora_polynomial::coefficients_from_bit_reversed(
      fk20.polynomial_domain, std::move(*scalars));
  const auto cosets = fk20.compute_coset_evaluations(std::move(coefficients));
  return lumora_serialization::serialize_cells(cosets);
}

LumoraResult<CellsAndProofs> DASContext::compute_cells_and_kzg_proofs(BlobRef blob) const {
  auto scalars = prover::decode_blob(blob);
  if (!scalars) return Err(std::move(scalars).error());
  // Passes the decoded scalars as Data rather than coefficients. Recovery passes PolyCoeff
  // instead.
  const auto [proofs, cosets] = prover_ctx.fk20_prover.compute_multi_opening_proofs(
      lumora_multi_open::ProverInput::Data{std::move(*scalars)});
  return lumora_serialization::serialize_cells_and_proofs(cosets, proofs);
}

}  // namespace lumora
