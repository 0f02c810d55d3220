#pragma once

// Result<T, E>: a value or an error, the library's one way of reporting a
// failure that valid-looking input can cause. Modelled on std::expected,
// which not every supported compiler ships yet.

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/stop.hpp"

namespace lumora {

// A constructor rather than an aggregate: clang before 16 cannot initialise
// aggregates from parentheses, and Err(e) is the usual spelling.
template <class E>
struct Err {
  Err(E e) : error(std::move(e)) {}  // NOLINT: implicit, like the aggregate it replaces
  E error;
};
template <class E>
Err(E) -> Err<E>;

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G&&>>>
  Result(Err<G> err) : v_(std::in_place_index<1>, E(std::move(err.error))) {}  // NOLINT

  bool has_value() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & {
    check_value();
    return std::get<0>(v_);
  }
  const T& value() const& {
    check_value();
    return std::get<0>(v_);
  }
  T&& value() && {
    check_value();
    return std::get<0>(std::move(v_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & {
    check_error();
    return std::get<1>(v_);
  }
  const E& error() const& {
    check_error();
    return std::get<1>(v_);
  }
  E&& error() && {
    check_error();
    return std::get<1>(std::move(v_));
  }

 private:
  void check_value() const {
    // Fixed text: callers match it exactly.
    if (!has_value()) stop("infallible: Result holds an error, not a value");
  }
  void check_error() const {
    // Fixed text: callers match it exactly.
    if (has_value()) stop("infallible: Result holds a value, not an error");
  }
  std::variant<T, E> v_;
};

// Result<void, E>: success carries nothing.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G&&>>>
  Result(Err<G> err) : error_(E(std::move(err.error))) {}  // NOLINT

  bool has_value() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return has_value(); }

  const E& error() const& {
    // Fixed text: callers match it exactly.
    if (!error_) stop("infallible: Result holds a value, not an error");
    return *error_;
  }
  E&& error() && {
    // Fixed text: callers match it exactly.
    if (!error_) stop("infallible: Result holds a value, not an error");
    return std::move(*error_);
  }

 private:
  std::optional<E> error_;
};

}  // namespace lumora
