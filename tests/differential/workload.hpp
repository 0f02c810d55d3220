#pragma once

// The differential workload: a fixed list of calls through the C interface on
// blobs derived from SHA-256, each rendered as one line (a digest of what it
// wrote, a verdict or an error message). The Java test
// (bindings/java/tests/reliability/.../DifferentialTest.java) builds the same
// inputs, makes the same calls through the Java methods and must print the
// same lines; digests.txt records them.

#include <cstdint>
#include <string>
#include <vector>

#include "lumora.h"

namespace differential {

using Bytes = std::vector<uint8_t>;

// Element i is SHA-256("lumora differential blob" || be64(seed) || be32(i))
// with its top two bits cleared, so every element is canonical.
Bytes blob(uint64_t seed);
// SHA-256("lumora differential z" || be64(seed)), top two bits cleared.
Bytes z(uint64_t seed);

std::vector<std::string> lines(const DASContext* ctx, const std::vector<uint64_t>& seeds);

}  // namespace differential
