// Results that must not depend on how they were computed: with or without
// the precomputed tables, on one thread or on the whole task pool, and from C
// or from Java (digests.txt, which the Java test checks too).

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lumora.h"
#include "workload.hpp"

namespace {

using ContextPtr = std::unique_ptr<DASContext, decltype(&lumora_das_context_free)>;

// The seeds of the recorded lines; the Java test uses the same.
const std::vector<uint64_t> RECORDED_SEEDS = {1, 2, 3};

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

struct Mode {
  bool use_precomp;
  bool one_thread;
  std::string name() const {
    return std::string(use_precomp ? "tables" : "no tables") +
           (one_thread ? ", one thread" : ", pool");
  }
};

// The lines of every mode; the first mode's context serves the rest of its
// precompute setting so that only two contexts are built.
std::vector<std::pair<Mode, std::vector<std::string>>> lines_of_every_mode(
    const std::vector<uint64_t>& seeds) {
  std::vector<std::pair<Mode, std::vector<std::string>>> results;
  for (const bool use_precomp : {true, false}) {
    const ContextPtr ctx(lumora_das_context_new(use_precomp), &lumora_das_context_free);
    for (const bool one_thread : {false, true}) {
      std::optional<tbb::global_control> limit;
      if (one_thread) limit.emplace(tbb::global_control::max_allowed_parallelism, 1);
      results.emplace_back(Mode{use_precomp, one_thread}, differential::lines(ctx.get(), seeds));
    }
  }
  return results;
}

void expect_same_lines(const std::vector<std::string>& got,
                       const std::vector<std::string>& expected, const std::string& what) {
  EXPECT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
    EXPECT_EQ(got[i], expected[i]) << what << ", line " << i;
  }
}

TEST(Differential, EveryModeGivesTheRecordedLines) {
  const auto results = lines_of_every_mode(RECORDED_SEEDS);
  // LUMORA_WRITE_DIGESTS=path records the lines of the first mode instead.
  if (const char* path = std::getenv("LUMORA_WRITE_DIGESTS")) {
    std::ofstream out(path);
    out << "# Written by lumora_differential_test with LUMORA_WRITE_DIGESTS; read by it and by\n"
           "# the Java DifferentialTest. Seeds 1, 2, 3; see tests/differential/workload.hpp.\n";
    for (const std::string& line : results.front().second) out << line << "\n";
    GTEST_SKIP() << "recorded " << path;
  }
  const std::vector<std::string> recorded = read_lines(LUMORA_DIFFERENTIAL_DIGESTS);
  ASSERT_FALSE(recorded.empty()) << LUMORA_DIFFERENTIAL_DIGESTS;
  for (const auto& [mode, lines] : results) expect_same_lines(lines, recorded, mode.name());
}

// Fresh blobs each run: the modes agree with each other beyond the recorded seeds.
TEST(Differential, EveryModeAgreesOnFreshBlobs) {
  const uint64_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  const auto results = lines_of_every_mode({seed, seed + 1});
  for (size_t i = 1; i < results.size(); ++i) {
    expect_same_lines(results[i].second, results[0].second,
                      results[i].first.name() + " against " + results[0].first.name());
  }
}

}  // namespace
