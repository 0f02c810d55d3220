/*
 * Exports single-point proof verification over C. z and y are copied into fixed arrays, and the
 * verdict is written only on Ok.
 */
#include <array>
#include <cstring>

#include "bindings/c/src/lib.hpp"
#include "common/boundary.hpp"

CResult lumora_verify_kzg_proof(const DASContext* ctx, const uint8_t* commitment, const uint8_t* z,
                                const uint8_t* y, const uint8_t* proof, bool* verified) noexcept {
  return lumora::run_at_boundary([&] {
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    std::array<uint8_t, LUMORA_BYTES_PER_FIELD_ELEMENT> z_bytes;
    std::array<uint8_t, LUMORA_BYTES_PER_FIELD_ELEMENT> y_bytes;
    // Each copy reads exactly LUMORA_BYTES_PER_FIELD_ELEMENT bytes, so each caller buffer must
    // hold at least that many.
    std::memcpy(z_bytes.data(), z, z_bytes.size());
    std::memcpy(y_bytes.data(), y, y_bytes.size());
    auto verdict = c_lumora::verification_result_to_bool_cresult(
        das.verify_kzg_proof(lumora::Bytes48Ref(commitment, LUMORA_BYTES_PER_COMMITMENT), z_bytes,
                             y_bytes, lumora::Bytes48Ref(proof, LUMORA_BYTES_PER_PROOF)));
    // A failed pairing check arrives here as Ok with false, not as an error.
    if (!verdict) return verdict.error();
    *verified = *verdict;
    return c_lumora::ok_cresult();
  });
}
