# Writes the trusted setup text as a C++ character array (cmake -P, at build time).
# Inputs: INPUT (the JSON file), OUTPUT (the source to write).
# A char array, not a string literal: some compilers cap literals at 64 KiB.

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One source line per line of the text keeps the file readable in a diff.
string(REPLACE "0x0a," "0x0a,\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from trusted_setup/trusted_setup.json at build time; do not edit.
#include \"trusted_setup/embedded_trusted_setup.hpp\"

namespace lumora_trusted_setup {
namespace {
// Bytes above 0x7f would be narrowing errors here: the text must be ASCII.
constexpr char EMBEDDED_TEXT[] = {
${bytes}
};
}  // namespace

constinit const std::string_view EMBEDDED_TRUSTED_SETUP(EMBEDDED_TEXT, sizeof(EMBEDDED_TEXT));

}  // namespace lumora_trusted_setup
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
