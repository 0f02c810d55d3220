// The context as a whole: construction, the choice of tables, concurrent use.

#include <gtest/gtest.h>
#include <pthread.h>

#include <array>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "eip7594/tests/das_fixture.hpp"
#include "eip7594/trusted_setup.hpp"
#include "trusted_setup/trusted_setup.hpp"

namespace {

using namespace lumora_das_testing;

// Everything one blob goes through: commitment, cells, proofs, recovery
// from half of the cells and verification of all of them.
struct Transcript {
  std::string commitment;
  std::vector<std::vector<uint8_t>> cells;
  std::vector<std::vector<uint8_t>> cells_with_proofs;
  std::vector<std::vector<uint8_t>> proofs;
  std::vector<std::vector<uint8_t>> recovered_cells;
  std::vector<std::vector<uint8_t>> recovered_proofs;
  // Errors are kept as outcome() text, so a mismatch between two runs prints both messages.
  std::string verdict;
  std::string bad_blob_error;

  // The defaulted comparison checks every field, so two runs are equal only if every byte of every
  // cell and proof and both texts agree.
  bool operator==(const Transcript&) const = default;
};

// Runs every operation on the blob of this seed and records the outputs; if the commitment or
// either cell computation fails it returns at once, leaving verdict empty so any check for "Ok"
// fails.
Transcript run_blob(const lumora::DASContext& ctx, uint64_t seed) {
  Transcript out;
  const Blob blob = random_blob(seed);
  const auto commitment = ctx.blob_to_kzg_commitment(blob_ref(blob));
  const auto cells = ctx.compute_cells(blob_ref(blob));
  const auto both = ctx.compute_cells_and_kzg_proofs(blob_ref(blob));
  if (!commitment || !cells || !both) return out;
  out.commitment = std::string(commitment->begin(), commitment->end());
  out.cells = cell_bytes(*cells);
  out.cells_with_proofs = cell_bytes(both->cells);
  out.proofs = proof_bytes(both->proofs);

  // Indices 1, 3, ..., 127: 64 cells, half of the 128 in an extended blob, in ascending order.
  std::vector<uint64_t> odd(64);
  for (uint64_t i = 0; i < 64; ++i) odd[i] = 2 * i + 1;
  const auto recovered = ctx.recover_cells_and_kzg_proofs(odd, cell_refs(both->cells, odd));
  if (recovered) {
    out.recovered_cells = cell_bytes(recovered->cells);
    out.recovered_proofs = proof_bytes(recovered->proofs);
  }

  std::vector<uint64_t> all(CELLS_PER_EXT_BLOB);
  std::iota(all.begin(), all.end(), 0);
  // All 128 entries refer to the one commitment buffer, since every cell belongs to this blob.
  const std::vector<Bytes48Ref> commitments(all.size(), Bytes48Ref(*commitment));
  const std::vector<Bytes48Ref> proofs(both->proofs.begin(), both->proofs.end());
  out.verdict =
      outcome(ctx.verify_cell_kzg_proof_batch(commitments, all, cell_refs(both->cells), proofs));

  Blob bad = blob;
  // Bytes 3200 to 3231 are element 100; all 0xff is not a canonical field element, so the call
  // must fail and its error text is recorded.
  std::fill(bad.begin() + 32 * 100, bad.begin() + 32 * 101, 0xff);
  out.bad_blob_error = outcome(ctx.compute_cells_and_kzg_proofs(blob_ref(bad)));
  return out;
}

TEST(DASContext, WindowTablesDoNotChangeAnyResult) {
  const Transcript plain = run_blob(plain_context(), 21);
  ASSERT_EQ(plain.verdict, "Ok");
  ASSERT_EQ(plain.recovered_cells, plain.cells);
  ASSERT_EQ(plain.recovered_proofs, plain.proofs);
  // The same seed run through the context built with true must give an identical transcript, error
  // text included.
  EXPECT_TRUE(run_blob(table_context(), 21) == plain);
}

// A thread with the stack a host may give its threads.
class SmallStackThread {
 public:
  static constexpr size_t STACK_BYTES = 256 * 1024;

  // Starts the thread at once with a 256 KiB stack; the new thread receives this, so the object
  // must stay at one address until joined, which holding it in a unique_ptr ensures.
  explicit SmallStackThread(std::function<void()> body) : body_(std::move(body)) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, STACK_BYTES);
    started_ = pthread_create(&thread_, &attr, &SmallStackThread::entry, this) == 0;
    pthread_attr_destroy(&attr);
  }
  // Joining here means destroying the object waits for its body to finish.
  ~SmallStackThread() {
    if (started_) pthread_join(thread_, nullptr);
  }
  bool started() const { return started_; }

 private:
  // Adapts the stored body to the function signature that pthread_create expects.
  static void* entry(void* self) {
    static_cast<SmallStackThread*>(self)->body_();
    return nullptr;
  }
  std::function<void()> body_;
  pthread_t thread_{};
  bool started_ = false;
};

TEST(DASContext, ConcurrentCallsOnSmallStacksMatchSequentialCalls) {
  constexpr size_t THREADS = 8;
  constexpr size_t BLOBS = 3;  // threads share blobs, so equal calls overlap too
  const lumora::DASContext& ctx = plain_context();
  std::vector<Transcript> sequential(BLOBS);
  for (size_t b = 0; b < BLOBS; ++b) sequential[b] = run_blob(ctx, 100 + b);

  std::vector<Transcript> concurrent(THREADS);
  {
    std::vector<std::unique_ptr<SmallStackThread>> threads;
    for (size_t t = 0; t < THREADS; ++t) {
      threads.push_back(std::make_unique<SmallStackThread>(
          [&, t] { concurrent[t] = run_blob(ctx, 100 + t % BLOBS); }));
      ASSERT_TRUE(threads.back()->started());
    }
  }
  for (size_t t = 0; t < THREADS; ++t) {
    EXPECT_EQ(concurrent[t].verdict, "Ok") << "thread " << t;
    EXPECT_TRUE(concurrent[t] == sequential[t % BLOBS]) << "thread " << t;
  }
}

// Each context is built from scratch and releases everything it holds (the
// sanitizer build checks for leaks).
TEST(DASContext, CreateAndDestroyRepeatedly) {
  const Blob blob = random_blob(4);
  std::string first;
  for (int i = 0; i < 3; ++i) {
    // A fresh context each round, destroyed at the end of the round; every commitment must equal
    // the first.
    auto ctx = std::make_unique<lumora::DASContext>(false);
    const auto commitment = ctx->blob_to_kzg_commitment(blob_ref(blob));
    ASSERT_TRUE(commitment.has_value());
    const std::string bytes(commitment->begin(), commitment->end());
    if (i == 0) first = bytes;
    EXPECT_EQ(bytes, first) << "iteration " << i;
  }
}

bool same_g1(const blst_p1_affine& a, const blst_p1_affine& b) {
  return blst_p1_affine_is_equal(&a, &b);
}
bool same_g2(const blst_p2_affine& a, const blst_p2_affine& b) {
  return blst_p2_affine_is_equal(&a, &b);
}

// Each of the 65 key points must equal the setup point at the same index, and the G2 generator
// must be G2 setup point 0.
TEST(DASContext, CellVerifierKeepsAsManyG1AsG2Points) {
  const auto setup = lumora_trusted_setup::TrustedSetup::from_embedded_json();
  const auto key = lumora::fk20_verification_key(setup);
  ASSERT_EQ(key.g2s.size(), 65u);
  ASSERT_EQ(key.g1s.size(), 65u);
  for (size_t i = 0; i < 65; ++i) {
    EXPECT_TRUE(same_g1(key.g1s[i], setup.g1_monomial[i])) << i;
    EXPECT_TRUE(same_g2(key.g2s[i], setup.g2_monomial[i])) << i;
  }
  EXPECT_TRUE(same_g2(key.g2_generator, setup.g2_monomial[0]));
  EXPECT_EQ(key.coset_size, 64u);
  EXPECT_EQ(key.polynomial_bound, 4096u);
}

TEST(DASContextDeathTest, MoreG2ThanG1PointsStops) {
  // The threadsafe style runs the death statement in a freshly started copy of the test binary
  // instead of forking a process that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  lumora_trusted_setup::TrustedSetup setup;
  setup.g1_monomial.assign(2, *blst_p1_affine_generator());
  // Only 2 G1 points against 66 G2 points: the process must stop, and the given text is matched
  // against its error output.
  setup.g2_monomial.assign(66, *blst_p2_affine_generator());
  EXPECT_DEATH(lumora::fk20_verification_key(setup),
               "range end index 66 out of range for slice of length 2");
}

}  // namespace
