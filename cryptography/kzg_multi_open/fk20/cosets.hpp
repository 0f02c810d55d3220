#pragma once

// Bit-reversed order, the order of every list crossing the cell interface:
// blob values, extended evaluations (and so the cells), the values inside a
// cell and the proofs. Cell k holds p on the coset h_k<mu>, h_k = w^rev_7(k),
// entry t being p(w^rev_13(64k + t)).

#include <blst.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cryptography/polynomial/bit_reverse.hpp"

namespace lumora_multi_open {

// Permutes natural into bit-reversed order and back (an involution). The
// length, as a 32-bit count, must be a power of two; zero is not.
using lumora_polynomial::reverse_bit_order;

// Places received cells into the natural-order evaluation vector of the
// 8192-point extended domain, zeros where no cell was given. Returns the
// natural block index of each cell (rev of its index) in input order and the
// evaluations; nothing when there are no cells, the cells differ in size, or
// an index is past the number of cells in the domain.
std::optional<std::pair<std::vector<uint64_t>, std::vector<blst_fr>>>
recover_evaluations_in_domain_order(std::vector<uint64_t> cell_indices,
                                    std::vector<std::vector<blst_fr>> cells);

}  // namespace lumora_multi_open
