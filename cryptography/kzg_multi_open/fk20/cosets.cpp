/*
 * Rebuilds the natural-order extended evaluations from a subset of cells, for recovery. Each cell
 * is copied into its slot of a bit-reversed vector. The whole vector is then permuted to natural
 * order, and each index is bit-reversed to match, so indices and values stay paired.
 */
#include "cryptography/kzg_multi_open/fk20/cosets.hpp"

#include <algorithm>
#include <bit>

#include "common/stop.hpp"

namespace lumora_multi_open {

namespace {

constexpr uint64_t EXTENDED_DOMAIN_SIZE = 8192;

}  // namespace

std::optional<std::pair<std::vector<uint64_t>, std::vector<blst_fr>>>
recover_evaluations_in_domain_order(std::vector<uint64_t> cell_indices,
                                    std::vector<std::vector<blst_fr>> cells) {
  lumora::assert_eq(cell_indices.size(), cells.size());
  if (cells.empty()) return std::nullopt;

  const uint64_t cell_size = cells[0].size();
  const bool same_size = std::all_of(cells.begin(), cells.end(),
                                     [&](const auto& cell) { return cell.size() == cell_size; });
  if (!same_size) return std::nullopt;
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(cell_size != 0, "attempt to divide by zero");

  // With cells of 64 values, num_cells is 8192 / 64 = 128, so valid indices are 0 to 127.
  const uint64_t num_cells = EXTENDED_DOMAIN_SIZE / cell_size;
  const bool in_range = std::all_of(cell_indices.begin(), cell_indices.end(),
                                    [&](uint64_t k) { return k < num_cells; });
  if (!in_range) return std::nullopt;

  std::vector<blst_fr> values(EXTENDED_DOMAIN_SIZE, blst_fr{});
  for (size_t i = 0; i < cells.size(); ++i) {
    // A repeated index overwrites the earlier cell's values.
    std::copy(cells[i].begin(), cells[i].end(), values.begin() + cell_indices[i] * cell_size);
  }
  reverse_bit_order(values);

  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(std::has_single_bit(num_cells), "x must be a power of two.");
  // Cell k's values sit at the natural positions congruent to rev(k) mod num_cells.
  const unsigned bits = static_cast<unsigned>(std::countr_zero(num_cells));
  // With 128 cells bits is 7, so index 1 becomes 64.
  for (uint64_t& k : cell_indices) k = lumora_polynomial::reverse_bits(k, bits);

  return std::make_pair(std::move(cell_indices), std::move(values));
}

}  // namespace lumora_multi_open
