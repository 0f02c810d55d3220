#include "cryptography/bls12_381/hash_to_scalar.hpp"

#include <cstddef>

namespace lumora_bls12_381 {

blst_fr reduce_bytes_to_scalar_bias(const std::array<uint8_t, 32>& bytes) {
  blst_scalar wide;
  blst_scalar_from_bendian(&wide, bytes.data());
  // Montgomery multiplication by R^2 reduces the whole 256-bit value mod r.
  blst_fr out;
  blst_fr_from_scalar(&out, &wide);
  // Volatile stores: the temporary is dead, so plain stores could be dropped.
  volatile uint8_t* wipe = wide.b;
  for (size_t i = 0; i < sizeof(wide.b); ++i) wipe[i] = 0;
  return out;
}

}  // namespace lumora_bls12_381
