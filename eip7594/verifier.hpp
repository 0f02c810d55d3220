#pragma once

// Helpers of the cell-proof batch verification.

#include <cstdint>
#include <span>
#include <vector>

#include "eip7594/das_context.hpp"

namespace lumora::verifier {

// The distinct commitments in order of first occurrence (by their 48 bytes,
// before any decoding) and, per entry, the position of its commitment among
// them.
struct DeduplicatedCommitments {
  std::vector<Bytes48Ref> row_commitments;
  std::vector<uint64_t> commitment_indices;
};

DeduplicatedCommitments deduplicate_commitments(std::span<const Bytes48Ref> commitments);

}  // namespace lumora::verifier
