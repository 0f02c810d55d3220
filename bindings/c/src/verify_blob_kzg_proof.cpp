/*
 * Exports single-blob proof verification over C. A failed pairing check returns Ok with *verified
 * false; any other error returns {Err, message}.
 */
#include "bindings/c/src/lib.hpp"
#include "common/boundary.hpp"

CResult lumora_verify_blob_kzg_proof(const DASContext* ctx, const uint8_t* blob,
                                     const uint8_t* commitment, const uint8_t* proof,
                                     bool* verified) noexcept {
  return lumora::run_at_boundary([&] {
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    auto verdict = c_lumora::verification_result_to_bool_cresult(
        das.verify_blob_kzg_proof(lumora::BlobRef(blob, LUMORA_BYTES_PER_BLOB),
                                  lumora::Bytes48Ref(commitment, LUMORA_BYTES_PER_COMMITMENT),
                                  lumora::Bytes48Ref(proof, LUMORA_BYTES_PER_PROOF)));
    // On error *verified keeps its previous value.
    if (!verdict) return verdict.error();
    *verified = *verdict;
    return c_lumora::ok_cresult();
  });
}
