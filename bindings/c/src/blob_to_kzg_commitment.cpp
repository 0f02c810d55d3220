/*
 * Exports the blob-to-commitment operation over C. The blob is read as exactly
 * LUMORA_BYTES_PER_BLOB bytes, and the commitment buffer is written only when the library
 * succeeds.
 */
#include <cstring>

#include "bindings/c/src/lib.hpp"
#include "common/boundary.hpp"

CResult lumora_blob_to_kzg_commitment(const DASContext* ctx, const uint8_t* blob,
                                      uint8_t* commitment) noexcept {
  return lumora::run_at_boundary([&] {
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    auto result = das.blob_to_kzg_commitment(lumora::BlobRef(blob, LUMORA_BYTES_PER_BLOB));
    if (!result) return c_lumora::error_cresult(result.error());
    std::memcpy(commitment, result->data(), result->size());
    return c_lumora::ok_cresult();
  });
}
