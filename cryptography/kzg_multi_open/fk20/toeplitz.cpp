/*
 * Validates the two generating vectors of a Toeplitz matrix and turns them into the first column
 * of its circulant embedding, as the FK20 batch product needs.
 */
#include "cryptography/kzg_multi_open/fk20/toeplitz.hpp"

#include <algorithm>
#include <string>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"

namespace lumora_multi_open {

namespace {

// Formats a scalar as 0x plus two lowercase hex digits per big-endian byte, for the mismatch
// message.
std::string fr_to_hex(const blst_fr& value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out = "0x";
  for (uint8_t byte : lumora_bls12_381::fr_to_be_bytes(value)) {
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0xf];
  }
  return out;
}

}  // namespace

ToeplitzMatrix::ToeplitzMatrix(std::vector<blst_fr> row_in, std::vector<blst_fr> col_in)
    : row(std::move(row_in)), col(std::move(col_in)) {
  if (row.empty() || col.empty()) lumora::stop_index_out_of_bounds(0, 0);
  if (!lumora_bls12_381::fr_eq(row[0], col[0])) {
    // Fixed text: callers match it exactly.
    lumora::stop_not_equal("Toeplitz matrix must satisfy row[0] == col[0] (shared top-left entry)",
                           fr_to_hex(row[0]), fr_to_hex(col[0]));
  }
}

CirculantMatrix CirculantMatrix::from_toeplitz(ToeplitzMatrix matrix) {
  std::vector<blst_fr>& row = matrix.row;
  // Fixed text: callers match it exactly.
  LUMORA_EXPECT(!row.empty(), "assertion failed: mid <= self.len()");
  // [r0, r1, ..., r_{m-1}] -> [r0, r_{m-1}, ..., r1]
  std::rotate(row.begin(), row.begin() + 1, row.end());
  // Rotating then reversing [r0, r1, r2, r3] gives [r1, r2, r3, r0], then [r0, r3, r2, r1].
  std::reverse(row.begin(), row.end());

  CirculantMatrix out;
  out.first_column = std::move(matrix.col);
  // With an m-entry row and col, the column has 2m entries.
  out.first_column.insert(out.first_column.end(), row.begin(), row.end());
  return out;
}

}  // namespace lumora_multi_open
