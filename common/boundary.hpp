#pragma once

// The guard around the body of the shared library's entry points, the C
// exports and the Java native methods (all but those that only release memory
// or return a constant). They are noexcept, since nothing may unwind into the
// host, so an exception reaching them would end in std::terminate with a
// message that names no cause. The guard stops the process with one of its
// own instead:
//
//   std::bad_alloc, std::length_error  "memory allocation failed"
//   any other std::exception           "unexpected exception: <what()>"
//   anything else                      "unexpected exception of unknown type"
//
// A container asked for more elements than it can ever hold throws
// std::length_error before it asks the allocator. That is the same failure as
// an allocator that says no, one size further, so it reads the same.
// Exceptions thrown inside oneTBB's parallel loops are rethrown on the thread
// that started the loop, so they end here as well.

#include <string_view>
#include <utility>

namespace lumora {

inline constexpr std::string_view ALLOCATION_FAILED = "memory allocation failed";

// The stop for the exception being handled; call only inside a catch block.
[[noreturn]] void stop_on_current_exception() noexcept;

// body(), or a stop if it throws.
template <class Body>
decltype(auto) run_at_boundary(Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    stop_on_current_exception();
  }
}

}  // namespace lumora
