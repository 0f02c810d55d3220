/*
 * Gives the verifier one error alternative, InvalidProof: a tag with no data whose values all
 * compare equal and which exposes a debug name.
 */
#pragma once

#include <string_view>
#include <variant>

#include "common/debug_string.hpp"

namespace lumora_multi_open {

namespace fk20_verifier_error {
struct InvalidProof {
  static constexpr std::string_view debug_name = "InvalidProof";
  bool operator==(const InvalidProof&) const = default;
};
}  // namespace fk20_verifier_error

using FK20VerifierError = std::variant<fk20_verifier_error::InvalidProof>;

}  // namespace lumora_multi_open
