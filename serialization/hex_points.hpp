#pragma once

// Readers of the trusted setup's "0x"-prefixed hexadecimal points. Setup points
// only have to decompress (which puts them on the curve); they skip the subgroup
// test that commitments and proofs pay for. Any malformed string stops the
// process: the setup is compiled in, so a bad one is a broken build.

#include <blst.h>

#include <span>
#include <string>
#include <vector>

namespace lumora_serialization {

// One point per string, in order; 48-byte compressed G1 points.
std::vector<blst_p1_affine> deserialize_hex_g1_points(std::span<const std::string> strings);

// One point per string, in order; 96-byte compressed G2 points.
std::vector<blst_p2_affine> deserialize_hex_g2_points(std::span<const std::string> strings);

}  // namespace lumora_serialization
