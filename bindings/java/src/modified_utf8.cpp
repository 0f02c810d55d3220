/*
 * Rewrites UTF-8 into the virtual machine's modified UTF-8 in one pass: a NUL byte becomes C0 80,
 * a complete four-byte sequence becomes two three-byte surrogates, and any other byte is copied as
 * it is.
 */
#include "bindings/java/src/modified_utf8.hpp"

#include <cstdint>

namespace java_lumora {

namespace {

void append_three_byte_form(std::string& out, uint32_t unit) {
  out += static_cast<char>(0xE0 | (unit >> 12));
  out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (unit & 0x3F));
}

}  // namespace

std::string to_modified_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    if (lead == 0) {
      out += "\xC0\x80";
      i += 1;
    } else if ((lead & 0xF8) == 0xF0 && i + 4 <= utf8.size()) {
      uint32_t code_point = lead & 0x07;
      for (size_t k = 1; k < 4; ++k) {
        code_point = (code_point << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
      }
      // U+1F600 leaves 0xF600 here; its high ten bits give D83D and its low ten give DE00.
      code_point -= 0x10000;
      append_three_byte_form(out, 0xD800 | (code_point >> 10));
      append_three_byte_form(out, 0xDC00 | (code_point & 0x3FF));
      i += 4;
    } else {
      out += utf8[i];
      i += 1;
    }
  }
  return out;
}

}  // namespace java_lumora
