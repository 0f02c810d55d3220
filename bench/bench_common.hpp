#pragma once

// Shared benchmark support. Every figure is reported as milliseconds and as a
// multiple of one yardstick, blst's own single-threaded Pippenger over the
// 4096 setup points, measured once per run (bench/main.cpp), so that figures
// from different machines and runs compare.
//
//   void BM_x(benchmark::State& state) {
//     const auto input = ...;                      // set up outside the timing
//     lumora_bench::measure(state, [&] { return op(input).has_value(); });
//   }
//   BENCHMARK(BM_x)->Apply(lumora_bench::one_and_all_threads);

#include <benchmark/benchmark.h>
#include <blst.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "testing/random_scalars.hpp"

namespace lumora_bench {

// Median seconds of the yardstick; measured on first use, once per process.
double yardstick_seconds();

// Runs `measurement` between two short series of yardstick runs and returns
// their median. Shared machines drift in speed over seconds; a ratio to the
// yardstick timed around the figure itself is what stays comparable.
double local_yardstick_seconds(const std::function<void()>& measurement);

// Peak resident memory of one context creation, from a fresh child process
// (Linux only): the whole process's peak, and the peak less the memory the
// process held before the creation began.
struct ContextRss {
  double process_peak_mib;
  double creation_peak_mib;
};
std::optional<ContextRss> measure_context_rss(bool use_precomp, size_t threads);

// Logical processors the task pool uses by default.
inline int all_threads() { return std::max(1, tbb::info::default_concurrency()); }

// Caps the task pool at `threads` workers (the calling thread included)
// while in scope.
class ThreadLimit {
 public:
  explicit ThreadLimit(size_t threads)
      : control_(tbb::global_control::max_allowed_parallelism, std::max<size_t>(threads, 1)) {}

 private:
  tbb::global_control control_;
};

// Argument 0 of a benchmark is its thread count: one, and all when there are more.
inline void one_and_all_threads(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1);
  if (all_threads() > 1) b->Arg(all_threads());
  b->Unit(benchmark::kMillisecond)->UseManualTime();
}

inline void one_thread(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

inline void all_threads_only(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(all_threads())->Unit(benchmark::kMillisecond)->UseManualTime();
}

// Times `body` once per iteration on state.range(0) threads and reports the
// median as counters: ms, the yardstick timed around it (yardstick_ms), and
// their ratio x_yardstick (the figure the targets speak of).
// A body that returns false marks the benchmark as failed.
template <class Body>
void measure(benchmark::State& state, Body&& body) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> samples;
  const double yardstick = local_yardstick_seconds([&] {
    ThreadLimit limit(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
      const auto start = Clock::now();
      if constexpr (std::is_same_v<std::invoke_result_t<Body&>, bool>) {
        if (!body()) {
          state.SkipWithError("operation failed on valid input");
          break;
        }
      } else {
        body();
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      state.SetIterationTime(seconds);
      samples.push_back(seconds);
    }
  });
  if (samples.empty()) return;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  const double median = samples[samples.size() / 2];
  state.counters["ms"] = median * 1e3;
  state.counters["yardstick_ms"] = yardstick * 1e3;
  state.counters["x_yardstick"] = median / yardstick;
}

// Uniform field elements: 256 random bits reduced mod r.
using lumora_testing::random_scalars;

// Canonical integers of the scalars, 32 little-endian bytes each, back to
// back: the layout blst's multi-scalar multiplication reads.
inline std::vector<uint8_t> scalars_le_bytes(std::span<const blst_fr> scalars) {
  std::vector<uint8_t> out(scalars.size() * 32);
  for (size_t i = 0; i < scalars.size(); ++i) {
    uint64_t limbs[4];
    blst_uint64_from_fr(limbs, &scalars[i]);
    for (size_t j = 0; j < 32; ++j)
      out[32 * i + j] = static_cast<uint8_t>(limbs[j / 8] >> (8 * (j % 8)));
  }
  return out;
}

// Random multiples of the generator, in Jacobian form (non-trivial Z).
inline std::vector<blst_p1> random_g1_jacobian(size_t n, uint64_t seed = 2) {
  const std::vector<blst_fr> multipliers = random_scalars(n, seed);
  std::vector<blst_p1> out(n);
  tbb::parallel_for(size_t{0}, n, [&](size_t i) {
    uint64_t limbs[4];
    blst_uint64_from_fr(limbs, &multipliers[i]);
    uint8_t bytes[32];
    for (size_t j = 0; j < 32; ++j) bytes[j] = static_cast<uint8_t>(limbs[j / 8] >> (8 * (j % 8)));
    blst_p1_mult(&out[i], blst_p1_generator(), bytes, 255);
  });
  return out;
}

inline std::vector<blst_p1_affine> random_g1_affine(size_t n, uint64_t seed = 2) {
  const std::vector<blst_p1> jacobian = random_g1_jacobian(n, seed);
  std::vector<blst_p1_affine> out(n);
  tbb::parallel_for(size_t{0}, n, [&](size_t i) { blst_p1_to_affine(&out[i], &jacobian[i]); });
  return out;
}

}  // namespace lumora_bench
