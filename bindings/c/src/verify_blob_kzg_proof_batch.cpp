/*
 * Exports batch blob verification over C. Three counted pointer lists become fixed-size views, the
 * library checks them together, and the verdict is written only on Ok.
 */
#include "bindings/c/src/lib.hpp"
#include "bindings/c/src/pointer_utils.hpp"
#include "common/boundary.hpp"

CResult lumora_verify_blob_kzg_proof_batch(const DASContext* ctx, uint64_t blobs_length,
                                           const uint8_t* const* blobs, uint64_t commitments_length,
                                           const uint8_t* const* commitments,
                                           uint64_t proofs_length, const uint8_t* const* proofs,
                                           bool* verified) noexcept {
  return lumora::run_at_boundary([&] {
    using namespace c_lumora::pointer_utils;
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    // The lists are built in order: blobs, commitments, proofs. Each count is checked before its
    // pointers are read, and a zero count never reads its pointer. The three counts are passed on
    // independently, so the library receives lists of different lengths as they are.
    const auto blob_views = ptr_ptr_to_vec_slice_const<LUMORA_BYTES_PER_BLOB>(blobs, blobs_length);
    const auto commitment_views =
        ptr_ptr_to_vec_slice_const<LUMORA_BYTES_PER_COMMITMENT>(commitments, commitments_length);
    const auto proof_views =
        ptr_ptr_to_vec_slice_const<LUMORA_BYTES_PER_PROOF>(proofs, proofs_length);
    auto verdict = c_lumora::verification_result_to_bool_cresult(
        das.verify_blob_kzg_proof_batch(blob_views, commitment_views, proof_views));
    if (!verdict) return verdict.error();
    *verified = *verdict;
    return c_lumora::ok_cresult();
  });
}
