/*
 * Constructs the context. The public constructor parses the embedded setup and delegates to the
 * private one, which builds each member from it in declaration order: the FK20 prover with
 * Reed-Solomon, the FK20 verifier, then the EIP-4844 prover and verifier. The parsed setup is a
 * temporary that lives until the delegating constructor finishes.
 */
#include "eip7594/das_context.hpp"

#include "cryptography/bls12_381/fixed_base_msm.hpp"
#include "eip4844/trusted_setup.hpp"
#include "eip7594/trusted_setup.hpp"
#include "serialization/constants.hpp"
#include "trusted_setup/trusted_setup.hpp"

namespace lumora {

namespace {

using lumora_serialization::FIELD_ELEMENTS_PER_BLOB;
using lumora_serialization::FIELD_ELEMENTS_PER_CELL;
using lumora_serialization::FIELD_ELEMENTS_PER_EXT_BLOB;

// 2^7 affine multiples per generator: about 96 MiB over the 8192 generators.
constexpr size_t WINDOW_BITS = 8;

// true selects windowed tables of WINDOW_BITS bits for the FK20 prover; false selects no
// precomputation.
lumora_bls12_381::PrecomputeMode precompute_mode(bool use_precomp) {
  return use_precomp ? lumora_bls12_381::PrecomputeMode::window(WINDOW_BITS)
                     : lumora_bls12_381::PrecomputeMode::no_precompute();
}

}  // namespace

DASContext::DASContext(bool use_precomp)
    : DASContext(lumora_trusted_setup::TrustedSetup::from_embedded_json(), use_precomp) {}

// The FK20 prover takes the blob, cell and extended-blob element counts in that order, and the
// verifier takes only the extended-blob count.
DASContext::DASContext(const lumora_trusted_setup::TrustedSetup& setup, bool use_precomp)
    : prover_ctx{lumora_multi_open::FK20Prover(lumora_multi_open::CommitKey(setup.g1_monomial),
                                               FIELD_ELEMENTS_PER_BLOB, FIELD_ELEMENTS_PER_CELL,
                                               FIELD_ELEMENTS_PER_EXT_BLOB,
                                               precompute_mode(use_precomp)),
                 lumora_erasure_codes::ReedSolomon()},
      verifier_ctx{lumora_multi_open::FK20Verifier(fk20_verification_key(setup),
                                                   FIELD_ELEMENTS_PER_EXT_BLOB)},
      eip4844_prover(eip4844::single_open_prover(setup)),
      eip4844_verifier(eip4844::single_open_verifier(setup)) {}

}  // namespace lumora
