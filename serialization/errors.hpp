#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "common/debug_string.hpp"

namespace lumora_serialization::errors {

namespace error {

// A 32-byte field element that is not below the scalar-field modulus.
struct CouldNotDeserializeScalar {
  static constexpr std::string_view debug_name = "CouldNotDeserializeScalar";
  std::vector<uint8_t> bytes;
  auto debug_fields() const { return std::tuple(LUMORA_FIELD(bytes)); }
  bool operator==(const CouldNotDeserializeScalar&) const = default;
};

// A 48-byte compressed point that does not decode to a point of the G1 subgroup.
struct CouldNotDeserializeG1Point {
  static constexpr std::string_view debug_name = "CouldNotDeserializeG1Point";
  std::vector<uint8_t> bytes;
  auto debug_fields() const { return std::tuple(LUMORA_FIELD(bytes)); }
  bool operator==(const CouldNotDeserializeG1Point&) const = default;
};

// The three length variants are never built: every decoder takes fixed-size
// arrays. They stay so that the enum matches the one foreign callers know.
// GCC's sanitizer builds flag their moves inside std::variant as
// maybe-uninitialized (a known false positive), hence the pragma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
struct ScalarHasInvalidLength {
  static constexpr std::string_view debug_name = "ScalarHasInvalidLength";
  std::vector<uint8_t> bytes;
  uint64_t length;
  auto debug_fields() const { return std::tuple(LUMORA_FIELD(bytes), LUMORA_FIELD(length)); }
  bool operator==(const ScalarHasInvalidLength&) const = default;
};

struct BlobHasInvalidLength {
  static constexpr std::string_view debug_name = "BlobHasInvalidLength";
  std::vector<uint8_t> bytes;
  uint64_t length;
  auto debug_fields() const { return std::tuple(LUMORA_FIELD(bytes), LUMORA_FIELD(length)); }
  bool operator==(const BlobHasInvalidLength&) const = default;
};

struct G1PointHasInvalidLength {
  static constexpr std::string_view debug_name = "G1PointHasInvalidLength";
  std::vector<uint8_t> bytes;
  uint64_t length;
  auto debug_fields() const { return std::tuple(LUMORA_FIELD(bytes), LUMORA_FIELD(length)); }
  bool operator==(const G1PointHasInvalidLength&) const = default;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace error

using Error = std::variant<error::CouldNotDeserializeScalar, error::CouldNotDeserializeG1Point,
                           error::ScalarHasInvalidLength, error::BlobHasInvalidLength,
                           error::G1PointHasInvalidLength>;

}  // namespace lumora_serialization::errors
