// A failed allocation anywhere in a call stops the process with one message,
// whatever was being allocated and on whichever thread it was asked for:
// never std::terminate, never an error value.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumora.h"
#include "testing/c_api_gtest.hpp"
#include "testing/failing_new.hpp"

// Requests no heap can serve go on to malloc (testing/failing_new.cpp),
// whose refusal is a null pointer. AddressSanitizer's malloc reports such a
// request and aborts instead, unless told to return null.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

using c_api_testing::Bytes;
using c_api_testing::Outputs;

// The last line of standard error, whole. Under AddressSanitizer a line of its
// own may come first: its malloc warns of a request it refuses.
constexpr char STOPPED[] = "(^|\n)memory allocation failed\n$";

class AllocationFailureDeathTest : public ::testing::Test {
 protected:
  // The library's worker pool runs in this process: re-execute for each
  // death test instead of forking a threaded process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// 2^50 indices pass the capacity check (which stops at 2^60), so the copy of
// the list, 8 PiB, is asked of the heap. The context exists only in the
// dying child.
TEST_F(AllocationFailureDeathTest, RecoveryIndexListTooLargeToCopy) {
  const uint64_t index = 0;
  Outputs out;
  EXPECT_DEATH(
      {
        DASContext* ctx = lumora_das_context_new(false);
        lumora_free_error_message(
            lumora_recover_cells_and_proofs(ctx, 0, nullptr, uint64_t{1} << 50, &index,
                                            out.cell_ptrs.data(), out.proof_ptrs.data())
                .error_msg);
      },
      STOPPED);
}

// One request fails deep inside an operation. The sizes pick allocations made
// on the calling thread and inside oneTBB's parallel loops, where the one of
// the batch verification is mostly made on a worker thread: oneTBB rethrows
// it on the calling thread, into the guard. The trusted setup's reader has a
// catch of its own, which must let a failed allocation through. Every input
// is ready before the failure is armed, so only the library asks.
TEST_F(AllocationFailureDeathTest, AFailureDeepInsideAnOperationStops) {
  using c_api_testing::PointerList;
  const c_api_testing::ContextPtr ctx = c_api_testing::new_context(false);
  const c_api_testing::Extended extended =
      c_api_testing::extend(ctx.get(), c_api_testing::random_blob(7), c_api_testing::expect_ok);
  const std::vector<uint64_t> half = c_api_testing::every_other_index_down_from(127);
  const std::vector<Bytes> half_cells = c_api_testing::cells_at(extended.cells, half);
  const std::vector<Bytes> half_proofs = c_api_testing::cells_at(extended.proofs, half);
  const std::vector<Bytes> same_commitment(half.size(), extended.commitment);
  const PointerList cells(half_cells);
  const PointerList proofs(half_proofs);
  const PointerList commitments(same_commitment);
  Outputs out;

  const auto prove = [&] {
    return lumora_compute_cells_and_kzg_proofs(ctx.get(), extended.blob.data(),
                                               out.cell_ptrs.data(), out.proof_ptrs.data());
  };
  const auto new_context = [](bool use_precomp) {
    return [use_precomp] {
      lumora_das_context_free(lumora_das_context_new(use_precomp));
      return CResult{CResultStatus_Ok, nullptr};
    };
  };
  struct Case {
    const char* name;
    size_t bytes;
    std::function<CResult()> call;
  };
  const Case cases[] = {
      {"the decoded blob, the call's first request", 1, prove},
      {"the extension of the blob, beside the proofs", 8192 * 32, prove},
      {"the extension in recovery", 8192 * 32,
       [&] {
         return lumora_recover_cells_and_proofs(ctx.get(), cells.count(), cells.data(), half.size(),
                                                half.data(), out.cell_ptrs.data(),
                                                out.proof_ptrs.data());
       }},
      {"batch verification of cells", 4096,
       [&] {
         return lumora_verify_cell_kzg_proof_batch(
             ctx.get(), commitments.count(), commitments.data(), half.size(), half.data(),
             cells.count(), cells.data(), proofs.count(), proofs.data(), out.verdict());
       }},
      {"the trusted setup read by a new context", 4096, new_context(false)},
      {"the window tables of a new context", size_t{512} << 10, new_context(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          lumora_testing::fail_next_allocation_of(c.bytes);
          lumora_free_error_message(c.call().error_msg);
        },
        STOPPED);
  }
}

}  // namespace
