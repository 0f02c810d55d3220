#pragma once

#include <blst.h>

#include <vector>

namespace lumora_multi_open {

// An m x m Toeplitz matrix: entry (a, b) is row[b - a] when b >= a and
// col[a - b] when a > b, so row[0] == col[0].
struct ToeplitzMatrix {
  std::vector<blst_fr> row;
  std::vector<blst_fr> col;

  // Stops when row[0] != col[0].
  ToeplitzMatrix(std::vector<blst_fr> row, std::vector<blst_fr> col);
};

// A 2m x 2m circulant matrix: entry (a, b) is first_column[(a - b) mod 2m].
struct CirculantMatrix {
  std::vector<blst_fr> first_column;

  // Embeds T so that the top-left m x m block of the circulant is T:
  // first_column = col ++ [row[0], row[m-1], ..., row[1]].
  static CirculantMatrix from_toeplitz(ToeplitzMatrix matrix);
};

}  // namespace lumora_multi_open
