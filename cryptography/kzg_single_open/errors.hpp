/*
 * Gathers the errors the single-open verifier can return into one variant: a bare InvalidProof, or
 * a length mismatch that carries the three input lengths. Each alternative has a debug_name. The
 * length error also lists its fields through debug_fields, and debug_string renders it as the name
 * followed by the named fields in braces.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

#include "common/debug_string.hpp"

namespace lumora_single_open {

namespace single_open_verifier_error {
struct InvalidProof {
  static constexpr std::string_view debug_name = "InvalidProof";
  bool operator==(const InvalidProof&) const = default;
};
struct BatchVerificationInputsMustHaveSameLength {
  static constexpr std::string_view debug_name = "BatchVerificationInputsMustHaveSameLength";
  uint64_t blobs_len;
  uint64_t commitments_len;
  uint64_t proofs_len;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(blobs_len), LUMORA_FIELD(commitments_len),
                      LUMORA_FIELD(proofs_len));
  }
  bool operator==(const BatchVerificationInputsMustHaveSameLength&) const = default;
};
}  // namespace single_open_verifier_error

using SingleOpenVerifierError =
    std::variant<single_open_verifier_error::InvalidProof,
                 single_open_verifier_error::BatchVerificationInputsMustHaveSameLength>;

}  // namespace lumora_single_open
