/*
 * Finds the conformance vectors, loads one suite's cases in name order and runs each through a
 * caller's function, counting which were called and which were rejected by size. Problems are
 * reported through GoogleTest's non-fatal macros, so a missing suite or malformed hex fails the
 * running test but lets it go on with empty data. run_suite requires at least one called case, and
 * it requires every rejected case to expect failure through a null output.
 */
#include "testing/vectors.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace lumora_testing {

std::filesystem::path vectors_dir() {
  // An unset or empty variable falls back to the build's default directory.
  if (const char* dir = std::getenv("LUMORA_VECTORS_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  return LUMORA_DEFAULT_VECTORS_DIR;
}

bool vectors_available() {
  // Records a failure rather than skipping the test, so a run without vectors cannot pass.
  if (std::filesystem::is_directory(vectors_dir())) return true;
  ADD_FAILURE() << "conformance vectors not found at " << vectors_dir()
                << " (set LUMORA_VECTORS_DIR to their directory)";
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
  // Directory order is unspecified, so the paths are sorted to give a reproducible case order.
  for (const auto& entry : std::filesystem::directory_iterator(root)) dirs.push_back(entry.path());
  std::sort(dirs.begin(), dirs.end());
  for (const auto& dir : dirs) {
    const auto file = dir / "data.yaml";
    // An entry without a regular data.yaml is skipped and counts as neither called nor rejected.
    if (!std::filesystem::is_regular_file(file)) continue;
    YAML::Node data = YAML::LoadFile(file.string());
    cases.push_back({dir.filename().string(), data["input"], data["output"]});
  }
  EXPECT_FALSE(cases.empty()) << "no cases in " << root;
  return cases;
}

Bytes bytes_of(const YAML::Node& node) {
  auto bytes = hex_to_bytes(node.as<std::string>());
  EXPECT_TRUE(bytes.has_value()) << "malformed hex in vector";
  // Malformed hex records a failure and yields an empty buffer, so the case still runs on it.
  return bytes.value_or(Bytes{});
}

std::vector<Bytes> bytes_list_of(const YAML::Node& node) {
  std::vector<Bytes> out;
  for (const auto& item : node) out.push_back(bytes_of(item));
  return out;
}

std::vector<uint64_t> indices_of(const YAML::Node& node) {
  std::vector<uint64_t> indices;
  // as<uint64_t> throws a yaml-cpp conversion error on an entry that is not an unsigned integer.
  for (const auto& index : node) indices.push_back(index.as<uint64_t>());
  return indices;
}

void run_suite(const std::string& suite, const std::function<Ran(const VectorCase&)>& run,
               std::string_view note) {
  SCOPED_TRACE(suite);
  const std::vector<VectorCase> cases = load_suite(suite);
  size_t called = 0;
  size_t rejected = 0;
  for (const VectorCase& c : cases) {
    // Any result other than Called counts as a rejection, which is allowed only when the case's
    // output is null.
    if (run(c) == Ran::Called) {
      ++called;
    } else {
      EXPECT_TRUE(c.output.IsNull()) << c.name << ": a wrongly sized input must be rejected";
      ++rejected;
    }
  }
  std::cout << suite << ": " << called << " cases run, " << rejected << " rejected by size" << note
            << "\n";
  // Fails a suite in which every case was rejected by size, as well as one with no cases.
  EXPECT_GT(called, 0u) << suite;
  EXPECT_EQ(called + rejected, cases.size()) << suite;
}

}  // namespace lumora_testing
