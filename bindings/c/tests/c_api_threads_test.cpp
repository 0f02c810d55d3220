// One context shared by many threads, and callers on small stacks.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lumora.h"
#include "testing/c_api_gtest.hpp"

namespace {

using c_api_testing::Bytes;
using c_api_testing::hex;
using c_api_testing::outcome;
using c_api_testing::Outputs;

// The verdict is written as decimal text after the status, so a failed check shows up as the
// substring "verdict 0" that the tests search for.
std::string verdict_text(const Outputs& out) {
  return " verdict " + std::to_string(out.verdict_byte);
}

// Inputs of the workload, computed once through the C interface: three blobs
// and the cells of the first.
using Workload = c_api_testing::ExtendedBlobs;

Workload make_workload(const DASContext* ctx) {
  return c_api_testing::extend_random_blobs(ctx, 10, 3, c_api_testing::expect_ok);
}

// Each operation once, rendered as its status and every byte it wrote.
using Operation = std::function<std::string(const DASContext*, const Workload&)>;

// Status and written bytes go into one string, so comparing two runs compares both.
std::string written(CResult result, const std::string& bytes) {
  return outcome(result) + " " + bytes;
}

// The list is built once on first call. C++ makes the initialization of a function-local static
// thread-safe, and the list is only read afterwards.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        const CResult r =
            lumora_blob_to_kzg_commitment(ctx, w.blobs[1].data(), out.commitment.data());
        return written(r, hex(out.commitment));
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        const CResult r = lumora_compute_cells(ctx, w.blobs[2].data(), out.cell_ptrs.data());
        return written(r, out.cells_and_proofs_hex());
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        const CResult r = lumora_compute_cells_and_kzg_proofs(
            ctx, w.blobs[1].data(), out.cell_ptrs.data(), out.proof_ptrs.data());
        return written(r, out.cells_and_proofs_hex());
      },
      [](const DASContext* ctx, const Workload& w) {
        // Every odd cell, highest index first.
        const std::vector<uint64_t> indices = c_api_testing::every_other_index_down_from(127);
        Outputs out;
        const CResult r =
            c_api_testing::recover(ctx, c_api_testing::cells_at(w.cells, indices), indices, out);
        return written(r, out.cells_and_proofs_hex());
      },
      [](const DASContext* ctx, const Workload& w) {
        // All 128 cells of the first blob are checked with their proofs, each against the first
        // commitment at its own index.
        const std::vector<Bytes> commitments(128, w.commitments[0]);
        Outputs out;
        const CResult r = c_api_testing::verify_cell_batch(
            ctx, commitments, c_api_testing::first_indices(128), w.cells, w.proofs, out);
        return written(r, verdict_text(out));
      },
      [](const DASContext* ctx, const Workload& w) {
        Bytes z(32, 0x11);
        Outputs out;
        const CResult r = lumora_compute_kzg_proof(ctx, w.blobs[2].data(), z.data(),
                                                   out.proof.data(), out.y.data());
        return written(r, hex(out.proof) + hex(out.y));
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        const CResult r = lumora_compute_blob_kzg_proof(ctx, w.blobs[0].data(),
                                                        w.commitments[0].data(), out.proof.data());
        return written(r, hex(out.proof));
      },
      [](const DASContext* ctx, const Workload& w) {
        // The point at infinity opens the zero polynomial at any z to 0.
        const Bytes infinity = [] {
          Bytes p(48, 0);
          p[0] = 0xc0;
          return p;
        }();
        const Bytes z(32, 0x22), y(32, 0);
        Outputs out;
        const CResult r = lumora_verify_kzg_proof(ctx, infinity.data(), z.data(), y.data(),
                                                  infinity.data(), out.verdict());
        (void)w;
        return written(r, verdict_text(out));
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        const CResult r =
            lumora_verify_blob_kzg_proof(ctx, w.blobs[1].data(), w.commitments[1].data(),
                                         w.blob_proofs[1].data(), out.verdict());
        return written(r, verdict_text(out));
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        const CResult r =
            c_api_testing::verify_blob_batch(ctx, w.blobs, w.commitments, w.blob_proofs, out);
        return written(r, verdict_text(out));
      },
  };
  return ops;
}

TEST(CApiThreads, EightThreadsOnOneContextMatchASequentialRun) {
  const DASContext* ctx = c_api_testing::shared_context();
  const Workload w = make_workload(ctx);
  const std::vector<Operation>& ops = operations();
  // The sequential run gives the expected results, and each must itself succeed: it must start
  // with "Ok " and contain no verdict 0.
  std::vector<std::string> expected;
  for (const Operation& op : ops) expected.push_back(op(ctx, w));
  for (const std::string& e : expected) {
    // rfind from position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(e.rfind("Ok ", 0), 0u) << e.substr(0, 200);
    EXPECT_EQ(e.find("verdict 0"), std::string::npos);
  }

  // Thread t runs every operation, starting at a different one, so that
  // different operations overlap; results go to per-thread slots.
  constexpr size_t THREADS = 8;
  // The slots are pre-sized, so each thread writes only its own row; the threads share ctx, w and
  // ops only for reading.
  std::vector<std::vector<std::string>> got(THREADS, std::vector<std::string>(ops.size()));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < THREADS; ++t) {
    // t is copied; the rest is captured by reference and outlives the threads because they are
    // joined below.
    threads.emplace_back([&, t] {
      for (size_t k = 0; k < ops.size(); ++k) {
        // With 10 operations, thread 3 runs 3, 4, ..., 9, then 0, 1, 2.
        const size_t i = (t + k) % ops.size();
        got[t][i] = ops[i](ctx, w);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < THREADS; ++t) {
    for (size_t i = 0; i < ops.size(); ++i) {
      // EXPECT_TRUE is used rather than EXPECT_EQ, so a mismatch reports the thread and operation
      // without printing the long hex strings.
      EXPECT_TRUE(got[t][i] == expected[i]) << "thread " << t << ", operation " << i;
    }
  }
}

// Host threads (JVM threads, for one) may have small stacks: creating a
// context and every operation must fit in 256 KiB.
TEST(CApiThreads, EveryOperationRunsOnA256KiBStack) {
  std::function<void()> body = [] {
    // The context is created and freed inside the thread, so its construction is measured on the
    // small stack too.
    DASContext* ctx = lumora_das_context_new(true);
    const Workload w = make_workload(ctx);
    for (size_t i = 0; i < operations().size(); ++i) {
      const std::string result = operations()[i](ctx, w);
      EXPECT_EQ(result.rfind("Ok ", 0), 0u) << "operation " << i << ": " << result.substr(0, 200);
      EXPECT_EQ(result.find("verdict 0"), std::string::npos) << "operation " << i;
    }
    // A call that needs no context runs after the workload on the same stack.
    EXPECT_EQ(lumora_constant_cells_per_ext_blob(), 128u);
    lumora_das_context_free(ctx);
  };

  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  // std::thread cannot set a stack size, hence the pthread calls; 256 * 1024 is 262144 bytes.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  // A capture-less lambda converts to the plain function pointer that pthread_create takes. body
  // reaches it through the void* argument and lives until the join.
  const auto start = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, start, &body), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
}

}  // namespace
