#pragma once

// The one way this library stops the process: a broken invariant that valid
// data cannot reach. The message goes to standard error, then the process
// aborts. Nothing unwinds across the library's boundary.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

[[noreturn]] void stop(std::string_view message) noexcept;

// Equality assertion in the library's house format:
//   assertion `left == right` failed: <message>
//     left: <left>
//    right: <right>
// An empty message gives "assertion `left == right` failed" alone.
[[noreturn]] void stop_not_equal(std::string_view message, std::string_view left,
                                 std::string_view right) noexcept;

template <class L, class R>
inline void assert_eq(const L& left, const R& right, std::string_view message = {}) noexcept {
  if (!(left == right)) {
    stop_not_equal(message, std::to_string(left), std::to_string(right));
  }
}

}  // namespace lumora

// Stops with "assertion failed: <condition text>" unless the condition holds.
#define LUMORA_ASSERT(cond)                                        \
  do {                                                             \
    if (!(cond)) ::lumora::stop("assertion failed: " #cond);       \
  } while (0)

// Stops with the given message unless the condition holds.
#define LUMORA_EXPECT(cond, message)                               \
  do {                                                             \
    if (!(cond)) ::lumora::stop(message);                          \
  } while (0)
