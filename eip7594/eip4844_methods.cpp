// The EIP-4844 operations of the context. Each decodes its inputs in a fixed
// order and reports the first failure, wrapped as EIP4844(..); a proof that
// is well formed but wrong is EIP4844(Verifier(InvalidProof)).

#include <tbb/blocked_range.h>

#include <optional>
#include <utility>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/polynomial/domain.hpp"
#include "eip4844/verifier.hpp"
#include "eip7594/das_context.hpp"

namespace lumora {

namespace {

using lumora_single_open::SingleOpenVerifierError;
namespace single_open_error = lumora_single_open::single_open_verifier_error;

Err<errors::Error> eip4844_failure(lumora_serialization::errors::Error error) {
  return Err(errors::Error(
      errors::error::EIP4844{errors::eip4844_error::Serialization{std::move(error)}}));
}

Err<errors::Error> eip4844_failure(SingleOpenVerifierError error) {
  return Err(
      errors::Error(errors::error::EIP4844{errors::eip4844_error::Verifier{std::move(error)}}));
}

LumoraResult<void> wrap_verdict(lumora::Result<void, SingleOpenVerifierError> verdict) {
  if (!verdict) return eip4844_failure(std::move(verdict).error());
  return {};
}

KZGProof compress(const blst_p1_affine& point) {
  KZGProof out;
  blst_p1_affine_compress(out.data(), &point);
  return out;
}

// p(z) by Horner's rule over the blob polynomial's monomial coefficients.
blst_fr blob_value_at(const lumora_polynomial::Domain& domain, std::vector<blst_fr> scalars,
                      const blst_fr& z) {
  const std::vector<blst_fr> coefficients =
      lumora_polynomial::coefficients_from_bit_reversed(domain, std::move(scalars));
  blst_fr y = lumora_bls12_381::fr_zero();
  for (size_t i = coefficients.size(); i-- > 0;) {
    blst_fr_mul(&y, &y, &z);
    blst_fr_add(&y, &y, &coefficients[i]);
  }
  return y;
}

// What went wrong with one triple of a batch, item by item.
struct TripleFailures {
  std::optional<lumora_serialization::errors::Error> blob;
  std::optional<lumora_serialization::errors::Error> commitment;
  std::optional<lumora_serialization::errors::Error> proof;
};

void decode_point(Bytes48Ref bytes, blst_p1_affine& out,
                  std::optional<lumora_serialization::errors::Error>& failure) {
  auto point = lumora_serialization::deserialize_compressed_g1(bytes);
  if (point) {
    out = *point;
  } else {
    failure = std::move(point).error();
  }
}

// The first failure in the order blobs, then commitments, then proofs, each
// list in input order: the error a walk decoding them in that order meets first.
std::optional<lumora_serialization::errors::Error> first_failure(
    std::vector<TripleFailures>& failures) {
  for (auto item : {&TripleFailures::blob, &TripleFailures::commitment, &TripleFailures::proof}) {
    for (TripleFailures& triple : failures) {
      if (triple.*item) return std::move(triple.*item);
    }
  }
  return std::nullopt;
}

}  // namespace

LumoraResult<std::pair<KZGProof, SerializedScalar>> DASContext::compute_kzg_proof(
    BlobRef blob, Bytes32Ref z) const {
  auto scalars = lumora_serialization::deserialize_blob_to_scalars(blob);
  if (!scalars) return eip4844_failure(std::move(scalars).error());
  const std::vector<blst_fr> polynomial =
      lumora_polynomial::coefficients_from_bit_reversed(eip4844_prover.domain, std::move(*scalars));

  const auto point = lumora_serialization::deserialize_scalar(z);
  if (!point) return eip4844_failure(point.error());

  const auto [proof, y] = eip4844_prover.compute_kzg_proof(polynomial, *point);
  return std::pair(compress(proof), lumora_serialization::serialize_scalar(y));
}

LumoraResult<KZGProof> DASContext::compute_blob_kzg_proof(BlobRef blob,
                                                          Bytes48Ref commitment) const {
  auto scalars = lumora_serialization::deserialize_blob_to_scalars(blob);
  if (!scalars) return eip4844_failure(std::move(scalars).error());
  const std::vector<blst_fr> polynomial =
      lumora_polynomial::coefficients_from_bit_reversed(eip4844_prover.domain, std::move(*scalars));

  // Only validated: the proof is made at the challenge of the bytes given,
  // whether or not they commit to this blob.
  const auto decoded = lumora_serialization::deserialize_compressed_g1(commitment);
  if (!decoded) return eip4844_failure(decoded.error());

  const blst_fr z = eip4844::compute_fiat_shamir_challenge(blob, commitment);
  const auto proof_and_y = eip4844_prover.compute_kzg_proof(polynomial, z);
  return compress(proof_and_y.first);
}

LumoraResult<void> DASContext::verify_kzg_proof(Bytes48Ref commitment, Bytes32Ref z, Bytes32Ref y,
                                                Bytes48Ref proof) const {
  const auto decoded_commitment = lumora_serialization::deserialize_compressed_g1(commitment);
  if (!decoded_commitment) return eip4844_failure(decoded_commitment.error());
  const auto decoded_proof = lumora_serialization::deserialize_compressed_g1(proof);
  if (!decoded_proof) return eip4844_failure(decoded_proof.error());
  const auto decoded_z = lumora_serialization::deserialize_scalar(z);
  if (!decoded_z) return eip4844_failure(decoded_z.error());
  const auto decoded_y = lumora_serialization::deserialize_scalar(y);
  if (!decoded_y) return eip4844_failure(decoded_y.error());

  return wrap_verdict(eip4844_verifier.verify_kzg_proof(*decoded_commitment, *decoded_z, *decoded_y,
                                                        *decoded_proof));
}

LumoraResult<void> DASContext::verify_blob_kzg_proof(BlobRef blob, Bytes48Ref commitment,
                                                     Bytes48Ref proof) const {
  auto scalars = lumora_serialization::deserialize_blob_to_scalars(blob);
  if (!scalars) return eip4844_failure(std::move(scalars).error());
  const auto decoded_commitment = lumora_serialization::deserialize_compressed_g1(commitment);
  if (!decoded_commitment) return eip4844_failure(decoded_commitment.error());
  const auto decoded_proof = lumora_serialization::deserialize_compressed_g1(proof);
  if (!decoded_proof) return eip4844_failure(decoded_proof.error());

  const blst_fr z = eip4844::compute_fiat_shamir_challenge(blob, commitment);
  const blst_fr y = blob_value_at(eip4844_verifier.domain, std::move(*scalars), z);

  return wrap_verdict(eip4844_verifier.verify_kzg_proof(*decoded_commitment, z, y, *decoded_proof));
}

LumoraResult<void> DASContext::verify_blob_kzg_proof_batch(
    std::span<const BlobRef> blobs, std::span<const Bytes48Ref> commitments,
    std::span<const Bytes48Ref> proofs) const {
  if (blobs.size() != commitments.size() || blobs.size() != proofs.size()) {
    return eip4844_failure(single_open_error::BatchVerificationInputsMustHaveSameLength{
        blobs.size(), commitments.size(), proofs.size()});
  }
  const size_t n = blobs.size();

  // Each triple is decoded and, when its blob decodes, given its challenge
  // and value on its own, on the pool. A blob's field elements live only
  // while its value is computed: holding every decoded blob would touch
  // 128 KiB of fresh memory per blob, which costs more than the arithmetic.
  // Failures are kept by index and reported in decoding order afterwards,
  // so the result is that of decoding all blobs, then all commitments, then
  // all proofs.
  const lumora_polynomial::Domain& domain = eip4844_verifier.domain;
  std::vector<blst_fr> zs(n);
  std::vector<blst_fr> ys(n);
  std::vector<blst_p1_affine> decoded_commitments(n);
  std::vector<blst_p1_affine> decoded_proofs(n);
  std::vector<TripleFailures> failures(n);
  lumora_bls12_381::parallel_for(
      tbb::blocked_range<size_t>(0, n, 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i) {
          auto scalars = lumora_serialization::deserialize_blob_to_scalars(blobs[i]);
          if (scalars) {
            zs[i] = eip4844::compute_fiat_shamir_challenge(blobs[i], commitments[i]);
            ys[i] = blob_value_at(domain, std::move(*scalars), zs[i]);
          } else {
            failures[i].blob = std::move(scalars).error();
          }
          decode_point(commitments[i], decoded_commitments[i], failures[i].commitment);
          decode_point(proofs[i], decoded_proofs[i], failures[i].proof);
        }
      });
  if (auto failure = first_failure(failures)) return eip4844_failure(std::move(*failure));

  return wrap_verdict(eip4844::verify_kzg_proof_batch(
      eip4844_verifier, commitments, decoded_commitments, zs, ys, proofs, decoded_proofs));
}

}  // namespace lumora
