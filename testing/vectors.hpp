#pragma once

// Reader of the conformance vectors: <dir>/<suite>/kzg-mainnet/<case>/data.yaml.
// The directory comes from LUMORA_VECTORS_DIR (set by CTest) or the build's
// default. A missing directory fails the test under CI=true and skips it
// elsewhere, so a CI run can never pass without running the vectors.

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora_testing {

struct VectorCase {
  std::string name;
  YAML::Node input;
  YAML::Node output;  // null node: the operation must fail
};

std::filesystem::path vectors_dir();

// True when the directory exists; otherwise records a failure (CI) or returns
// false so the caller can skip.
bool vectors_available();

// Every case of one suite, sorted by name. Fails the test if the suite is empty.
std::vector<VectorCase> load_suite(const std::string& suite);

// "0x..." to bytes; nothing when the text is not valid hex.
std::optional<std::vector<uint8_t>> hex_to_bytes(const std::string& text);
std::vector<uint8_t> bytes_of(const YAML::Node& node);
std::vector<std::vector<uint8_t>> bytes_list_of(const YAML::Node& node);

std::string to_hex(const uint8_t* data, size_t len);

}  // namespace lumora_testing

#define LUMORA_REQUIRE_VECTORS()                                                  \
  do {                                                                            \
    if (!::lumora_testing::vectors_available()) {                                 \
      GTEST_SKIP() << "conformance vectors not found at "                         \
                   << ::lumora_testing::vectors_dir()                             \
                   << " (set LUMORA_VECTORS_DIR); skipped outside CI";            \
    }                                                                             \
  } while (0)
