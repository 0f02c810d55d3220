/*
 * Exports blob proof computation over C. The blob and commitment are viewed at their fixed sizes,
 * and the proof buffer is written only on success; an error returns {Err, message} with nothing
 * written.
 */
#include <cstring>

#include "bindings/c/src/lib.hpp"
#include "common/boundary.hpp"

CResult lumora_compute_blob_kzg_proof(const DASContext* ctx, const uint8_t* blob,
                                      const uint8_t* commitment, uint8_t* proof) noexcept {
  return lumora::run_at_boundary([&] {
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    auto result =
        das.compute_blob_kzg_proof(lumora::BlobRef(blob, LUMORA_BYTES_PER_BLOB),
                                   lumora::Bytes48Ref(commitment, LUMORA_BYTES_PER_COMMITMENT));
    if (!result) return c_lumora::error_cresult(result.error());
    std::memcpy(proof, result->data(), result->size());
    return c_lumora::ok_cresult();
  });
}
