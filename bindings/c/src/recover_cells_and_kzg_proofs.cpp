/*
 * Exports cell recovery over C. Caller cell pointers become fixed-size views and the indices are
 * copied; recovered cells and proofs reach the caller's lists only on success.
 */
#include "bindings/c/src/lib.hpp"
#include "bindings/c/src/pointer_utils.hpp"
#include "common/boundary.hpp"

CResult lumora_recover_cells_and_proofs(const DASContext* ctx, uint64_t cells_length,
                                        const uint8_t* const* cells, uint64_t cell_indices_length,
                                        const uint64_t* cell_indices, uint8_t** recovered_cells,
                                        uint8_t** recovered_proofs) noexcept {
  return lumora::run_at_boundary([&] {
    using namespace c_lumora::pointer_utils;
    const lumora::DASContext& das = c_lumora::checked_context(ctx);
    // Each count is checked before its pointers are read, so an oversized count stops before any
    // access.
    const auto cell_views = ptr_ptr_to_vec_slice_const<LUMORA_BYTES_PER_CELL>(cells, cells_length);
    std::vector<uint64_t> indices = copy_u64_list(cell_indices, cell_indices_length);
    // The index copy is moved in; the views still point into caller memory, which must stay valid
    // for the call.
    auto result = das.recover_cells_and_kzg_proofs(std::move(indices), cell_views);
    if (!result) return c_lumora::error_cresult(result.error());
    c_lumora::write_cells(result->cells, recovered_cells);
    c_lumora::write_proofs(result->proofs, recovered_proofs);
    return c_lumora::ok_cresult();
  });
}
