/*
 * Writes a message to standard error as raw bytes, with an optional detail appended and no
 * separator, then a newline, flushes and aborts. The other stops build their fixed text as one
 * string and end in the one-argument stop.
 */
#include "common/stop.hpp"

#include <cstdio>
#include <cstdlib>

namespace lumora {

void stop(std::string_view message) noexcept { stop(message, {}); }

void stop(std::string_view message, std::string_view detail) noexcept {
  std::fwrite(message.data(), 1, message.size(), stderr);
  // An empty detail writes nothing, so stop(message) prints exactly what stop(message, {}) prints.
  if (!detail.empty()) std::fwrite(detail.data(), 1, detail.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

void stop_not_equal(std::string_view message, std::string_view left, std::string_view right) {
  // Fixed text: callers match it exactly.
  std::string text = "assertion `left == right` failed";
  // With an empty message, the frame is not followed by a colon.
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  text += "\n  left: ";
  text += left;
  text += "\n right: ";
  text += right;
  stop(text);
}

void stop_index_out_of_bounds(uint64_t len, uint64_t index) noexcept {
  // Fixed text: callers match it exactly.
  stop("index out of bounds: the len is " + std::to_string(len) + " but the index is " +
       std::to_string(index));
}

void stop_range_end_out_of_range(uint64_t end, uint64_t len) noexcept {
  // Fixed text: callers match it exactly.
  stop("range end index " + std::to_string(end) + " out of range for slice of length " +
       std::to_string(len));
}

}  // namespace lumora
