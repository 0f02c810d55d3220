#pragma once

#include <string_view>

namespace lumora_trusted_setup {

// The KZG ceremony output of EIP-4844 as JSON text, compiled into the library
// from trusted_setup.json (its digest is checked when the build is configured).
extern const std::string_view EMBEDDED_TRUSTED_SETUP;

}  // namespace lumora_trusted_setup
