#pragma once

// The powers of the ceremony's secret in G1 and G2, read from the setup text
// compiled into the library. Every context creation reads it anew; nothing is
// cached. A malformed setup stops the process.

#include <blst.h>

#include <string_view>
#include <vector>

#include "trusted_setup/embedded_trusted_setup.hpp"

namespace lumora_trusted_setup {

struct TrustedSetup {
  // [tau^i]G1 and [tau^i]G2 in text order; setup points are decompressed but
  // not subgroup-checked.
  std::vector<blst_p1_affine> g1_monomial;
  std::vector<blst_p2_affine> g2_monomial;

  static TrustedSetup from_embedded_json();

  // The reader behind from_embedded_json, on any text of the same form; the
  // entries are not counted. Kept callable so malformed setups can be tested.
  static TrustedSetup from_json_text(std::string_view text);
};

}  // namespace lumora_trusted_setup
