#pragma once

// The one way this library stops the process: a broken invariant that valid
// data cannot reach. The message goes to standard error, then the process
// aborts. Nothing unwinds across the library's boundary.
//
// Stop messages are fixed texts: callers and tests match them byte for byte,
// odd wording and line breaks included, so a text is changed only together
// with them. Every site that spells one out carries the comment
// "Fixed text: callers match it exactly." Three kinds need no mark at their
// uses: the condition LUMORA_ASSERT renders is the source text itself,
// assert_eq's frame is the one written in stop_not_equal, and the bounds
// messages below are written here once.

#include <cstdint>
#include <iterator>
#include <span>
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

// "index out of bounds: the len is <len> but the index is <index>"
[[noreturn]] void stop_index_out_of_bounds(uint64_t len, uint64_t index) noexcept;

// "range end index <end> out of range for slice of length <len>"
[[noreturn]] void stop_range_end_out_of_range(uint64_t end, uint64_t len) noexcept;

// values[index], stopping with the index message when it is past the end.
template <class Range>
const auto& checked_at(const Range& values, uint64_t index) {
  if (index >= std::size(values)) stop_index_out_of_bounds(std::size(values), index);
  return values[index];
}

// The first `end` values, stopping with the range message when there are fewer.
template <class Range>
auto checked_prefix(const Range& values, uint64_t end) {
  if (end > std::size(values)) stop_range_end_out_of_range(end, std::size(values));
  return std::span(std::data(values), end);
}

}  // namespace lumora

// Stops with "assertion failed: <condition text>" unless the condition holds.
// The text is the condition as written, so it is fixed by construction.
#define LUMORA_ASSERT(cond)                                  \
  do {                                                       \
    if (!(cond)) ::lumora::stop("assertion failed: " #cond); \
  } while (0)

// Stops with the given message unless the condition holds.
#define LUMORA_EXPECT(cond, message)      \
  do {                                    \
    if (!(cond)) ::lumora::stop(message); \
  } while (0)
