#include "testing/vectors.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace lumora_testing {

std::filesystem::path vectors_dir() {
  if (const char* dir = std::getenv("LUMORA_VECTORS_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  return LUMORA_DEFAULT_VECTORS_DIR;
}

bool vectors_available() {
  if (std::filesystem::is_directory(vectors_dir())) return true;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string_view(ci) == "true") {
    ADD_FAILURE() << "conformance vectors missing at " << vectors_dir() << " under CI";
  }
  return false;
}

std::vector<VectorCase> load_suite(const std::string& suite) {
  std::vector<VectorCase> cases;
  const auto root = vectors_dir() / suite / "kzg-mainnet";
  if (!std::filesystem::is_directory(root)) {
    ADD_FAILURE() << "suite directory missing: " << root;
    return cases;
  }
  // Sort the paths, not the cases: assigning a YAML::Node writes through to
  // the node it refers to, so swapping cases would mix their contents.
  std::vector<std::filesystem::path> dirs;
  for (const auto& entry : std::filesystem::directory_iterator(root)) dirs.push_back(entry.path());
  std::sort(dirs.begin(), dirs.end());
  for (const auto& dir : dirs) {
    const auto file = dir / "data.yaml";
    if (!std::filesystem::is_regular_file(file)) continue;
    YAML::Node data = YAML::LoadFile(file.string());
    cases.push_back({dir.filename().string(), data["input"], data["output"]});
  }
  EXPECT_FALSE(cases.empty()) << "no cases in " << root;
  return cases;
}

namespace {
int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::vector<uint8_t>> hex_to_bytes(const std::string& text) {
  std::string_view s(text);
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out(s.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = nibble(s[2 * i]);
    const int lo = nibble(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return out;
}

std::vector<uint8_t> bytes_of(const YAML::Node& node) {
  auto bytes = hex_to_bytes(node.as<std::string>());
  EXPECT_TRUE(bytes.has_value()) << "malformed hex in vector";
  return bytes.value_or(std::vector<uint8_t>{});
}

std::vector<std::vector<uint8_t>> bytes_list_of(const YAML::Node& node) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& item : node) out.push_back(bytes_of(item));
  return out;
}

std::string to_hex(const uint8_t* data, size_t len) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "0x";
  out.reserve(2 + 2 * len);
  for (size_t i = 0; i < len; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

}  // namespace lumora_testing
