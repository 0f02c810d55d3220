#include "cryptography/bls12_381/parallelism.hpp"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <new>
#include <thread>

namespace {

using namespace std::chrono_literals;

// One branch of a fork throws (as a failed allocation does) while a loop in
// the other branch is under way. That loop must still run every iteration
// before its caller goes on: the caller reads the loop's results, and would
// read them half made.
TEST(Parallelism, NestedLoopFinishesWhenASiblingThrows) {
  constexpr size_t ITERATIONS = 64;
  std::atomic<bool> loop_started{false};
  std::atomic<size_t> iterations_run{0};
  size_t seen_by_caller = 0;
  bool waited_in_vain = false;
  bool threw = false;

  tbb::task_arena arena(4);
  arena.execute([&] {
    try {
      lumora_bls12_381::parallel_invoke(
          [&] {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!loop_started && std::chrono::steady_clock::now() < deadline) {
              std::this_thread::yield();
            }
            waited_in_vain = !loop_started;
            throw std::bad_alloc();
          },
          [&] {
            lumora_bls12_381::parallel_for(size_t{0}, ITERATIONS, [&](size_t) {
              loop_started = true;
              std::this_thread::sleep_for(2ms);  // most iterations are still to come at the throw
              ++iterations_run;
            });
            seen_by_caller = iterations_run;
          });
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  });

  ASSERT_FALSE(waited_in_vain) << "the two branches never ran at the same time";
  EXPECT_TRUE(threw);
  EXPECT_EQ(seen_by_caller, ITERATIONS);
}

}  // namespace
