#include "common/stop.hpp"

#include <cstdio>
#include <cstdlib>

namespace lumora {

void stop(std::string_view message) noexcept { stop(message, {}); }

void stop(std::string_view message, std::string_view detail) noexcept {
  std::fwrite(message.data(), 1, message.size(), stderr);
  if (!detail.empty()) std::fwrite(detail.data(), 1, detail.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

void stop_not_equal(std::string_view message, std::string_view left, std::string_view right) {
  std::string text = "assertion `left == right` failed";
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

}  // namespace lumora
