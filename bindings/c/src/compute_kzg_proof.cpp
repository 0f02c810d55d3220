/*
 * Exports single-point proof computation over C, returning the proof and the evaluation y into two
 * separate caller buffers.
 */
#include <array>
#include <cstring>

#include "bindings/c/src/lib.hpp"
#include "common/boundary.hpp"

CResult lumora_compute_kzg_proof(const DASContext* ctx, const uint8_t* blob, const uint8_t* z,
                                 uint8_t* proof, uint8_t* y) noexcept {
  return lumora::run_at_boundary([&] {
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    std::array<uint8_t, LUMORA_BYTES_PER_FIELD_ELEMENT> z_bytes;
    // The call takes the point as a fixed-size array, so z is copied in, reading exactly
    // LUMORA_BYTES_PER_FIELD_ELEMENT bytes from the caller.
    std::memcpy(z_bytes.data(), z, z_bytes.size());
    auto result = das.compute_kzg_proof(lumora::BlobRef(blob, LUMORA_BYTES_PER_BLOB), z_bytes);
    if (!result) return c_lumora::error_cresult(result.error());
    // The result is a pair, unpacked here; neither buffer is written unless the library succeeded.
    const auto& [proof_bytes, y_bytes] = *result;
    std::memcpy(proof, proof_bytes.data(), proof_bytes.size());
    std::memcpy(y, y_bytes.data(), y_bytes.size());
    return c_lumora::ok_cresult();
  });
}
