#pragma once

// Reader of the conformance vectors: <dir>/<suite>/kzg-mainnet/<case>/data.yaml.
// The directory comes from LUMORA_VECTORS_DIR (set by CTest) or the build's
// default. A missing directory fails the test, so no run can pass without
// running the vectors.

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "testing/bytes.hpp"

namespace lumora_testing {

struct VectorCase {
  std::string name;
  YAML::Node input;
  YAML::Node output;  // null node: the operation must fail
};

std::filesystem::path vectors_dir();

// True when the directory exists; otherwise records a failure and returns false.
bool vectors_available();

// Every case of one suite, sorted by name. Fails the test if the suite is empty.
std::vector<VectorCase> load_suite(const std::string& suite);

// Items of a case: hex strings (malformed hex fails the test) and indices.
Bytes bytes_of(const YAML::Node& node);
std::vector<Bytes> bytes_list_of(const YAML::Node& node);
std::vector<uint64_t> indices_of(const YAML::Node& node);

// How a case ended: called and checked against its output, or rejected by
// the size check before any call (see all_sized), which its output must
// expect by being null.
enum class Ran { Called, RejectedBySize };

// One suite of a runner: its directory and how one case runs on a Context.
template <class Context>
struct Suite {
  const char* name;
  Ran (*run)(Context ctx, const VectorCase& c);
};

// Runs every case of one suite, prints how many were called and rejected
// (`note` ends the line) and expects at least one call.
void run_suite(const std::string& suite, const std::function<Ran(const VectorCase&)>& run,
               std::string_view note = {});

template <class Context>
void run_suite(const Suite<Context>& suite, std::type_identity_t<Context> ctx,
               std::string_view note = {}) {
  const auto run = [&](const VectorCase& c) { return suite.run(ctx, c); };
  run_suite(suite.name, run, note);
}

}  // namespace lumora_testing

// Ends the test, failed, when the vectors are missing: a conformance run
// that ran no case must not pass.
#define LUMORA_REQUIRE_VECTORS()                        \
  do {                                                  \
    if (!::lumora_testing::vectors_available()) return; \
  } while (0)
