#pragma once

#include <blst.h>

#include <cstdint>
#include <vector>

#include "common/result.hpp"
#include "cryptography/erasure_codes/errors.hpp"
#include "cryptography/polynomial/domain.hpp"

namespace lumora_erasure_codes {

// Erasure decoder for a polynomial of fewer than 4096 coefficients evaluated
// over the 8192-point domain. The evaluations form 128 blocks of 64: block b
// holds the natural-order positions b, b + 128, ..., b + 63 * 128 (the coset
// w_8192^b * <w_64>). Any 64 known blocks determine the polynomial.
// Immutable after construction; shared read-only between threads.
struct ReedSolomon {
  lumora_polynomial::Domain evaluation_domain;  // 8192 points
  lumora_polynomial::Domain block_domain;       // 128 points; roots[b] names block b
  uint64_t expansion_factor;
  uint64_t poly_len;
  uint64_t num_blocks;
  uint64_t points_per_block;
  blst_fr coset_gen;  // 7, a generator of the multiplicative group
  blst_fr coset_gen_inv;

  ReedSolomon();

  // The poly_len coefficients (lowest degree first) of the polynomial whose
  // evaluations the codeword holds outside the missing blocks. The codeword is
  // in natural order, padded with zeros or cut to 8192 entries; its values in
  // missing blocks are ignored. Missing block indices may repeat and come in
  // any order; each entry counts toward the limit of 64.
  lumora::Result<std::vector<blst_fr>, ReedSolomonError> recover_polynomial_coefficient(
      std::vector<blst_fr> codeword, std::vector<uint64_t> missing) const;
};

}  // namespace lumora_erasure_codes
