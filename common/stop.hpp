#pragma once

// The one way this library stops the process: a broken invariant that valid
// data cannot reach. The message goes to standard error, then the process
// aborts. Nothing unwinds across the library's boundary.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

[[noreturn]] void stop(std::string_view message) noexcept;

// The same with `detail` written right after `message`, for a detail that is
// already text (an exception's what()): nothing is allocated on the way.
[[noreturn]] void stop(std::string_view message, std::string_view detail) noexcept;

// Equality assertion in the library's house format:
//   assertion `left == right` failed: <message>
//     left: <left>
//    right: <right>
// An empty message gives "assertion `left == right` failed" alone.
// Building the text allocates: if that fails, std::bad_alloc leaves instead,
// and the guard at the boundary stops (common/boundary.hpp).
[[noreturn]] void stop_not_equal(std::string_view message, std::string_view left,
                                 std::string_view right);

template <class L, class R>
inline void assert_eq(const L& left, const R& right, std::string_view message = {}) {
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
