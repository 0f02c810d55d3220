#pragma once

// DASContext: the one object every operation reads. It owns all state that
// depends only on the trusted setup (the FK20 prover with its Toeplitz
// tables, the Reed-Solomon decoder, the FK20 verifier, the single-point
// prover and verifier) and is immutable after construction, so any number of
// threads may run operations on one context at once.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "cryptography/erasure_codes/reed_solomon.hpp"
#include "cryptography/kzg_multi_open/fk20/prover.hpp"
#include "cryptography/kzg_multi_open/fk20/verifier.hpp"
#include "cryptography/kzg_single_open/prover.hpp"
#include "cryptography/kzg_single_open/verifier.hpp"
#include "eip7594/errors.hpp"
#include "serialization/serialization.hpp"

namespace lumora_trusted_setup {
struct TrustedSetup;
}

namespace lumora {

using lumora_serialization::BlobRef;
using lumora_serialization::Bytes32Ref;
using lumora_serialization::Bytes48Ref;
using lumora_serialization::CellRef;
using lumora_serialization::Cells;
using lumora_serialization::CellsAndProofs;
using lumora_serialization::KZGCommitment;
using lumora_serialization::KZGProof;
using lumora_serialization::KZGProofs;
using lumora_serialization::SerializedScalar;

template <class T>
using LumoraResult = Result<T, errors::Error>;

namespace prover {
struct ProverContext {
  lumora_multi_open::FK20Prover fk20_prover;
  lumora_erasure_codes::ReedSolomon reed_solomon;
};
}  // namespace prover

namespace verifier {
struct VerifierContext {
  lumora_multi_open::FK20Verifier verifier;
};
}  // namespace verifier

class DASContext {
 public:
  // Builds a complete context from the embedded trusted setup; true selects
  // the width-8 window tables for the FK20 prover (about 96 MiB), false the
  // plain linear combinations. Every failure stops the process.
  explicit DASContext(bool use_precomp);

  DASContext(const DASContext&) = delete;
  DASContext& operator=(const DASContext&) = delete;

  // EIP-7594 prover operations.
  LumoraResult<KZGCommitment> blob_to_kzg_commitment(BlobRef blob) const;
  LumoraResult<Cells> compute_cells(BlobRef blob) const;
  LumoraResult<CellsAndProofs> compute_cells_and_kzg_proofs(BlobRef blob) const;

  // Any 64 or more distinct cells (with their indices) give back all 128
  // cells and proofs.
  LumoraResult<CellsAndProofs> recover_cells_and_kzg_proofs(std::vector<uint64_t> cell_indices,
                                                            std::span<const CellRef> cells) const;

  // Ok when every cell is opened by its proof against its commitment;
  // Verifier(FK20(InvalidProof)) when well-formed inputs fail the check.
  LumoraResult<void> verify_cell_kzg_proof_batch(std::span<const Bytes48Ref> commitments,
                                                 std::span<const uint64_t> cell_indices,
                                                 std::span<const CellRef> cells,
                                                 std::span<const Bytes48Ref> proofs) const;

  // EIP-4844 operations; every failure comes back as EIP4844(..).
  LumoraResult<std::pair<KZGProof, SerializedScalar>> compute_kzg_proof(BlobRef blob,
                                                                        Bytes32Ref z) const;
  LumoraResult<KZGProof> compute_blob_kzg_proof(BlobRef blob, Bytes48Ref commitment) const;
  LumoraResult<void> verify_kzg_proof(Bytes48Ref commitment, Bytes32Ref z, Bytes32Ref y,
                                      Bytes48Ref proof) const;
  LumoraResult<void> verify_blob_kzg_proof(BlobRef blob, Bytes48Ref commitment,
                                           Bytes48Ref proof) const;
  LumoraResult<void> verify_blob_kzg_proof_batch(std::span<const BlobRef> blobs,
                                                 std::span<const Bytes48Ref> commitments,
                                                 std::span<const Bytes48Ref> proofs) const;

  // Members, in construction and destruction order.
  prover::ProverContext prover_ctx;
  verifier::VerifierContext verifier_ctx;
  lumora_single_open::Prover eip4844_prover;
  lumora_single_open::Verifier eip4844_verifier;

 private:
  // Every member takes its own copies of the points it needs; the parsed
  // setup is released once the context is complete.
  DASContext(const lumora_trusted_setup::TrustedSetup& setup, bool use_precomp);
};

}  // namespace lumora
