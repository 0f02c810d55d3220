#pragma once

// The steps of cell recovery: input checks, placement of the received cells
// in the extended domain, and Reed-Solomon decoding of the polynomial.

#include <blst.h>

#include <cstdint>
#include <span>
#include <vector>

#include "cryptography/erasure_codes/reed_solomon.hpp"
#include "eip7594/das_context.hpp"

namespace lumora::recovery {

// In this order: as many indices as cells, every index below 128, no index
// twice, at least 64 and at most 128 cells.
LumoraResult<void> validate_recovery_inputs(std::span<const uint64_t> cell_indices,
                                            size_t num_cells);

// The block indices below 128 that are not among `received_blocks`, ascending.
// Every received index must be below 128.
std::vector<uint64_t> missing_blocks(std::span<const uint64_t> received_blocks);

// The 4096 coefficients of the polynomial through the given cells. Runs
// validate_recovery_inputs first.
LumoraResult<std::vector<blst_fr>> recover_polynomial_coefficients(
    const lumora_erasure_codes::ReedSolomon& reed_solomon, std::vector<uint64_t> cell_indices,
    std::span<const CellRef> cells);

}  // namespace lumora::recovery
