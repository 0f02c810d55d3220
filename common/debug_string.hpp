#pragma once

// debug_string: the one textual rendering of every error enum of the library.
//
// An error enum is a std::variant of variant structs. Each variant struct
// names itself with `static constexpr std::string_view debug_name` and is one
// of three shapes:
//   unit variant:   no further members                    -> "Name"
//   tuple variant:  one member `payload`                  -> "Name(<payload>)"
//   struct variant: `auto debug_fields() const` returning a tuple of
//                   LUMORA_FIELD(member) entries           -> "Name { a: 1, b: 2 }"
// Payloads and field values render recursively: unsigned integers in decimal,
// signed integers with a leading '-', byte vectors as "[1, 2, 3]", text in
// double quotes, and nested enums by the same rules (type names never appear).
//
//   struct TooManyBlockErasures {
//     static constexpr std::string_view debug_name = "TooManyBlockErasures";
//     uint64_t num_block_erasures;
//     uint64_t max_num_block_erasures_accepted;
//     auto debug_fields() const {
//       return std::tuple(LUMORA_FIELD(num_block_erasures),
//                         LUMORA_FIELD(max_num_block_erasures_accepted));
//     }
//     bool operator==(const TooManyBlockErasures&) const = default;
//   };

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace lumora {

template <class T>
struct DebugField {
  std::string_view name;
  const T& value;
};

template <class T>
DebugField<T> debug_field(std::string_view name, const T& value) {
  return DebugField<T>{name, value};
}

#define LUMORA_FIELD(member) ::lumora::debug_field(#member, member)

namespace debug_detail {

template <class T>
concept NamedVariant = requires {
  T::debug_name;
};
template <class T>
concept TupleVariant = NamedVariant<T> && requires(const T& t) {
  t.payload;
};
template <class T>
concept StructVariant = NamedVariant<T> && requires(const T& t) {
  t.debug_fields();
};

template <class T>
void render(std::string& out, const T& value);

template <class... Ts>
void render(std::string& out, const std::variant<Ts...>& value) {
  std::visit([&out](const auto& alternative) { render(out, alternative); }, value);
}

template <class T>
void render(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    out += std::to_string(static_cast<unsigned long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    out += std::to_string(static_cast<long long>(value));
  } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i != 0) out += ", ";
      out += std::to_string(static_cast<unsigned>(value[i]));
    }
    out += ']';
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += '"';
    out += std::string_view(value);
    out += '"';
  } else if constexpr (TupleVariant<T>) {
    out += T::debug_name;
    out += '(';
    render(out, value.payload);
    out += ')';
  } else if constexpr (StructVariant<T>) {
    out += T::debug_name;
    out += " { ";
    bool first = true;
    std::apply(
        [&](const auto&... field) {
          ((out += first ? "" : ", ", first = false, out += field.name, out += ": ",
            render(out, field.value)),
           ...);
        },
        value.debug_fields());
    out += " }";
  } else if constexpr (NamedVariant<T>) {
    out += T::debug_name;
  } else {
    static_assert(sizeof(T) == 0, "type has no debug rendering");
  }
}

}  // namespace debug_detail

template <class T>
std::string debug_string(const T& value) {
  std::string out;
  debug_detail::render(out, value);
  return out;
}

}  // namespace lumora
