// The library under concurrent use through its C interface: many host threads
// running every operation (results and errors) on one context, and contexts
// created and released on several threads while another one is in use. The
// same binary runs under ThreadSanitizer in CI.

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lumora.h"
#include "testing/c_api_gtest.hpp"

#if defined(__SANITIZE_THREAD__)
#define LUMORA_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMORA_TEST_TSAN 1
#endif
#endif

namespace {

#ifdef LUMORA_TEST_TSAN
// oneTBB comes uninstrumented from the system, so ThreadSanitizer cannot see
// the synchronisation with which the pool hands tasks between its workers and
// reports every parallel loop as a race. Without workers each host thread
// runs its own loops, and what is left to check is what this binary is
// about: host threads sharing one context. That parallel loops give the
// same bytes as one thread is the differential test's to show.
const tbb::global_control no_pool_workers(tbb::global_control::max_allowed_parallelism, 1);
#endif

using c_api_testing::Bytes;
using c_api_testing::cells_at;
using c_api_testing::ContextPtr;
using c_api_testing::hex;
using c_api_testing::new_context;
using c_api_testing::outcome;
using c_api_testing::Outputs;

// The status, then what the call wrote; `render` renders the outputs once the
// call has returned.
template <class Render>
std::string written(CResult result, Render render) {
  const std::string status = outcome(result);
  return status + " " + render();
}

std::string verdict(CResult result, const Outputs& out) {
  return outcome(result) + " verdict " + std::to_string(out.verdict_byte);
}

// Inputs computed once through the C interface: two blobs with their
// commitments and blob proofs, the cells and proofs of the first, and an
// opening of the first at z.
struct Workload : c_api_testing::ExtendedBlobs {
  Bytes z = Bytes(32, 0x11);
  Bytes y;
  Bytes z_proof;
  Bytes bad_blob;  // element 3 is all ones
};

Workload make_workload(const DASContext* ctx) {
  Workload w;
  static_cast<c_api_testing::ExtendedBlobs&>(w) =
      c_api_testing::extend_random_blobs(ctx, 40, 2, c_api_testing::expect_ok);
  Outputs out;
  EXPECT_EQ(outcome(lumora_compute_kzg_proof(ctx, w.blobs[0].data(), w.z.data(), out.proof.data(),
                                             out.y.data())),
            "Ok");
  w.y = out.y;
  w.z_proof = out.proof;
  w.bad_blob = w.blobs[1];
  for (size_t i = 3 * 32; i < 4 * 32; ++i) w.bad_blob[i] = 0xff;
  return w;
}

// Every export, each once with valid input and once on an error path,
// rendered as its status and every byte it wrote.
using Operation = std::function<std::string(const DASContext*, const Workload&)>;

std::vector<Operation> operations() {
  return {
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_blob_to_kzg_commitment(ctx, w.blobs[1].data(), out.commitment.data()),
                       [&] { return hex(out.commitment); });
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_blob_to_kzg_commitment(ctx, w.bad_blob.data(), out.commitment.data()),
                       [&] { return hex(out.commitment); });
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_compute_cells(ctx, w.blobs[1].data(), out.cell_ptrs.data()),
                       [&] { return out.cells_and_proofs_hex(); });
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_compute_cells(ctx, w.bad_blob.data(), out.cell_ptrs.data()),
                       [&] { return out.cells_and_proofs_hex(); });
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_compute_cells_and_kzg_proofs(
                           ctx, w.blobs[1].data(), out.cell_ptrs.data(), out.proof_ptrs.data()),
                       [&] { return out.cells_and_proofs_hex(); });
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_compute_cells_and_kzg_proofs(
                           ctx, w.bad_blob.data(), out.cell_ptrs.data(), out.proof_ptrs.data()),
                       [&] { return out.cells_and_proofs_hex(); });
      },
      [](const DASContext* ctx, const Workload& w) {
        // The even cells, highest index first.
        const std::vector<uint64_t> indices = c_api_testing::every_other_index_down_from(126);
        Outputs out;
        return written(c_api_testing::recover(ctx, cells_at(w.cells, indices), indices, out),
                       [&] { return out.cells_and_proofs_hex(); });
      },
      [](const DASContext* ctx, const Workload& w) {
        // 65 cells that do not lie on one polynomial.
        const std::vector<uint64_t> indices = c_api_testing::first_indices(65);
        std::vector<Bytes> cells = cells_at(w.cells, indices);
        cells[64] = w.cells[0];
        Outputs out;
        return written(c_api_testing::recover(ctx, cells, indices, out),
                       [&] { return out.cells_and_proofs_hex(); });
      },
      [](const DASContext* ctx, const Workload& w) {
        const std::vector<uint64_t> indices = {0, 9, 9, 127};
        const std::vector<Bytes> commitments(4, w.commitments[0]);
        const std::vector<Bytes> cells = {w.cells[0], w.cells[9], w.cells[9], w.cells[127]};
        const std::vector<Bytes> proofs = {w.proofs[0], w.proofs[9], w.proofs[9], w.proofs[127]};
        Outputs out;
        return verdict(
            c_api_testing::verify_cell_batch(ctx, commitments, indices, cells, proofs, out), out);
      },
      [](const DASContext* ctx, const Workload& w) {
        // Another blob's commitment: well formed, so the verdict 0.
        const std::vector<uint64_t> indices = {3};
        const std::vector<Bytes> commitments = {w.commitments[1]}, cells = {w.cells[3]},
                                 proofs = {w.proofs[3]};
        Outputs out;
        return verdict(
            c_api_testing::verify_cell_batch(ctx, commitments, indices, cells, proofs, out), out);
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_compute_kzg_proof(ctx, w.blobs[0].data(), w.z.data(),
                                                out.proof.data(), out.y.data()),
                       [&] { return hex(out.proof) + hex(out.y); });
      },
      [](const DASContext* ctx, const Workload& w) {
        const Bytes z(32, 0xff);
        Outputs out;
        return written(lumora_compute_kzg_proof(ctx, w.blobs[0].data(), z.data(), out.proof.data(),
                                                out.y.data()),
                       [&] { return hex(out.proof) + hex(out.y); });
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return written(lumora_compute_blob_kzg_proof(ctx, w.blobs[1].data(),
                                                     w.commitments[1].data(), out.proof.data()),
                       [&] { return hex(out.proof); });
      },
      [](const DASContext* ctx, const Workload& w) {
        const Bytes bad_point(48, 0x11);
        Outputs out;
        return written(lumora_compute_blob_kzg_proof(ctx, w.blobs[1].data(), bad_point.data(),
                                                     out.proof.data()),
                       [&] { return hex(out.proof); });
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return verdict(lumora_verify_kzg_proof(ctx, w.commitments[0].data(), w.z.data(), w.y.data(),
                                               w.z_proof.data(), out.verdict()),
                       out);
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return verdict(lumora_verify_kzg_proof(ctx, w.commitments[1].data(), w.z.data(), w.y.data(),
                                               w.z_proof.data(), out.verdict()),
                       out);
      },
      [](const DASContext* ctx, const Workload& w) {
        const Bytes y(32, 0xee);
        Outputs out;
        return verdict(lumora_verify_kzg_proof(ctx, w.commitments[0].data(), w.z.data(), y.data(),
                                               w.z_proof.data(), out.verdict()),
                       out);
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return verdict(lumora_verify_blob_kzg_proof(ctx, w.blobs[1].data(), w.commitments[1].data(),
                                                    w.blob_proofs[1].data(), out.verdict()),
                       out);
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return verdict(lumora_verify_blob_kzg_proof(ctx, w.blobs[1].data(), w.commitments[1].data(),
                                                    w.blob_proofs[0].data(), out.verdict()),
                       out);
      },
      [](const DASContext* ctx, const Workload& w) {
        Outputs out;
        return verdict(
            c_api_testing::verify_blob_batch(ctx, w.blobs, w.commitments, w.blob_proofs, out), out);
      },
      [](const DASContext* ctx, const Workload& w) {
        const std::vector<Bytes> blobs = {w.blobs[0], w.bad_blob};
        Outputs out;
        return verdict(
            c_api_testing::verify_blob_batch(ctx, blobs, w.commitments, w.blob_proofs, out), out);
      },
  };
}

// One context without tables for the whole binary: cheap to build under
// ThreadSanitizer, and the operations' results do not depend on the tables.
const DASContext* shared_context() {
  static const ContextPtr ctx = new_context(false);
  return ctx.get();
}

const Workload& shared_workload() {
  static const Workload w = make_workload(shared_context());
  return w;
}

std::vector<std::string> run_sequentially(const DASContext* ctx) {
  std::vector<std::string> results;
  for (const Operation& op : operations()) results.push_back(op(ctx, shared_workload()));
  return results;
}

TEST(Concurrency, EveryOperationFromEightThreadsOnOneContext) {
  const DASContext* ctx = shared_context();
  const std::vector<Operation> ops = operations();
  const std::vector<std::string> expected = run_sequentially(ctx);
  // Each result and each error path shows up in the sequential run.
  size_t errors = 0;
  for (const std::string& e : expected) errors += e.rfind("Ok", 0) != 0;
  EXPECT_EQ(errors, 8u);

  // Thread t runs every operation starting at operation t, so that different
  // operations overlap; all start together.
  constexpr size_t THREADS = 8;
  std::vector<std::vector<std::string>> got(THREADS, std::vector<std::string>(ops.size()));
  std::latch start(THREADS);
  {
    std::vector<std::jthread> threads;
    for (size_t t = 0; t < THREADS; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (size_t k = 0; k < ops.size(); ++k) {
          const size_t i = (t + k) % ops.size();
          got[t][i] = ops[i](ctx, shared_workload());
        }
      });
    }
  }
  for (size_t t = 0; t < THREADS; ++t) {
    for (size_t i = 0; i < ops.size(); ++i) {
      EXPECT_TRUE(got[t][i] == expected[i])
          << "thread " << t << ", operation " << i << ": " << got[t][i].substr(0, 200);
    }
  }
}

// Contexts are independent: building and releasing some on several threads
// disturbs neither each other nor calls on a context that stays.
TEST(Concurrency, ContextsCreatedAndReleasedWhileAnotherIsInUse) {
  const DASContext* stays = shared_context();
  const std::vector<Operation> ops = operations();
  const std::vector<std::string> expected = run_sequentially(stays);

  constexpr size_t CREATORS = 3;
  constexpr size_t ROUNDS = 2;
  std::vector<std::vector<std::string>> got(CREATORS * ROUNDS);
  std::vector<std::string> user_results;
  std::latch start(CREATORS + 1);
  {
    std::vector<std::jthread> threads;
    for (size_t t = 0; t < CREATORS; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (size_t round = 0; round < ROUNDS; ++round) {
          const ContextPtr ctx = new_context(false);
          // The cheap operations: a commitment and the two KZG-proof checks.
          for (const size_t i : {0u, 14u, 15u}) {
            got[t * ROUNDS + round].push_back(ops[i](ctx.get(), shared_workload()));
          }
        }
      });
    }
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (const Operation& op : ops) user_results.push_back(op(stays, shared_workload()));
    });
  }
  EXPECT_TRUE(user_results == expected);
  for (const std::vector<std::string>& results : got) {
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], expected[0]);
    EXPECT_EQ(results[1], expected[14]);
    EXPECT_EQ(results[2], expected[15]);
  }
}

}  // namespace
