/*
 * Exports the two cell operations over C. Both take one fixed-size blob and, only on success, copy
 * each result item into the caller's list of output buffers, entry i receiving item i.
 */
#include "bindings/c/src/lib.hpp"
#include "common/boundary.hpp"

CResult lumora_compute_cells(const DASContext* ctx, const uint8_t* blob, uint8_t** cells) noexcept {
  return lumora::run_at_boundary([&] {
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    auto result = das.compute_cells(lumora::BlobRef(blob, LUMORA_BYTES_PER_BLOB));
    if (!result) return c_lumora::error_cresult(result.error());
    // Each of the caller's entries must point to a buffer of at least one cell's size; on error no
    // entry is touched.
    c_lumora::write_cells(*result, cells);
    return c_lumora::ok_cresult();
  });
}

CResult lumora_compute_cells_and_kzg_proofs(const DASContext* ctx, const uint8_t* blob,
                                            uint8_t** cells, uint8_t** proofs) noexcept {
  return lumora::run_at_boundary([&] {
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    auto result = das.compute_cells_and_kzg_proofs(lumora::BlobRef(blob, LUMORA_BYTES_PER_BLOB));
    if (!result) return c_lumora::error_cresult(result.error());
    c_lumora::write_cells(result->cells, cells);
    c_lumora::write_proofs(result->proofs, proofs);
    return c_lumora::ok_cresult();
  });
}
