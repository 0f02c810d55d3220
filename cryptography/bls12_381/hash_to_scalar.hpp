#pragma once

#include <blst.h>

#include <array>
#include <cstdint>

namespace lumora_bls12_381 {

// int.from_bytes(bytes, big-endian) mod r. Slightly biased for uniform input,
// which the name records; used only for Fiat-Shamir challenges.
blst_fr reduce_bytes_to_scalar_bias(const std::array<uint8_t, 32>& bytes);

}  // namespace lumora_bls12_381
