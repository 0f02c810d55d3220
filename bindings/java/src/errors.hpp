#pragma once

// The error of every step of a Java native method: a failed Java interface
// call, an argument of the wrong size, or the library's own error. Each ends
// as the reason of one IllegalArgumentException (see throw_on_error).

#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

#include "common/debug_string.hpp"
#include "eip7594/errors.hpp"

namespace java_lumora::errors {

// The failure of one call through the JNIEnv. Texts are static literals.
namespace java_interface_error {

struct JavaException {
  static constexpr std::string_view debug_name = "JavaException";
  bool operator==(const JavaException&) const = default;
};

struct NullPtr {
  static constexpr std::string_view debug_name = "NullPtr";
  std::string_view payload;
  bool operator==(const NullPtr&) const = default;
};

struct NullDeref {
  static constexpr std::string_view debug_name = "NullDeref";
  std::string_view payload;
  bool operator==(const NullDeref&) const = default;
};

struct JNIEnvMethodNotFound {
  static constexpr std::string_view debug_name = "JNIEnvMethodNotFound";
  std::string_view payload;
  bool operator==(const JNIEnvMethodNotFound&) const = default;
};

struct MethodNotFound {
  static constexpr std::string_view debug_name = "MethodNotFound";
  std::string_view name;
  std::string_view sig;
  auto debug_fields() const { return std::tuple(LUMORA_FIELD(name), LUMORA_FIELD(sig)); }
  bool operator==(const MethodNotFound&) const = default;
};

struct ThrowFailed {
  static constexpr std::string_view debug_name = "ThrowFailed";
  int32_t payload;
  bool operator==(const ThrowFailed&) const = default;
};

}  // namespace java_interface_error

using JavaInterfaceError =
    std::variant<java_interface_error::JavaException, java_interface_error::NullPtr,
                 java_interface_error::NullDeref, java_interface_error::JNIEnvMethodNotFound,
                 java_interface_error::MethodNotFound, java_interface_error::ThrowFailed>;

namespace error {

struct JNI {
  static constexpr std::string_view debug_name = "JNI";
  JavaInterfaceError payload;
  bool operator==(const JNI&) const = default;
};

// `name` labels the argument ("blob", "cell", ...); lengths are in bytes.
struct IncorrectSize {
  static constexpr std::string_view debug_name = "IncorrectSize";
  std::string_view name;
  uint64_t expected;
  uint64_t got;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(name), LUMORA_FIELD(expected), LUMORA_FIELD(got));
  }
  bool operator==(const IncorrectSize&) const = default;
};

struct KZG {
  static constexpr std::string_view debug_name = "KZG";
  lumora::errors::Error payload;
  bool operator==(const KZG&) const = default;
};

}  // namespace error

using Error = std::variant<error::JNI, error::IncorrectSize, error::KZG>;

}  // namespace java_lumora::errors
