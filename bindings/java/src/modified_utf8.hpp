#pragma once

// The virtual machine reads message text as modified UTF-8: U+0000 as the two
// bytes C0 80, and a character beyond the Basic Multilingual Plane as its two
// UTF-16 surrogates of three bytes each. Everything else is plain UTF-8.

#include <string>
#include <string_view>

namespace java_lumora {

// Converts UTF-8 text; the result holds no NUL byte of its own.
std::string to_modified_utf8(std::string_view utf8);

}  // namespace java_lumora
