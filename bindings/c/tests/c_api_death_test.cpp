// The conditions that stop the process instead of returning an error.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "lumora.h"
#include "testing/c_api.hpp"

namespace {

using c_api_testing::Outputs;

constexpr uint64_t TOO_MANY = uint64_t{1} << 60;

class CApiDeathTest : public ::testing::Test {
 protected:
  // The library's worker pools may run in this process: re-execute for each
  // death test instead of forking a threaded process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Every operation checks the context first, before any count or pointer.
TEST_F(CApiDeathTest, NullContextStopsEveryOperationEvenWithEmptyLists) {
  static const uint8_t blob[LUMORA_BYTES_PER_BLOB] = {};
  const uint8_t point[LUMORA_BYTES_PER_COMMITMENT] = {0xc0};
  const uint8_t scalar[LUMORA_BYTES_PER_FIELD_ELEMENT] = {};
  Outputs out;
  const std::function<CResult()> calls[] = {
      [&] { return lumora_blob_to_kzg_commitment(nullptr, blob, out.commitment.data()); },
      [&] { return lumora_compute_cells(nullptr, blob, out.cell_ptrs.data()); },
      [&] {
        return lumora_compute_cells_and_kzg_proofs(nullptr, blob, out.cell_ptrs.data(),
                                                   out.proof_ptrs.data());
      },
      [&] {
        return lumora_recover_cells_and_proofs(nullptr, 0, nullptr, 0, nullptr,
                                               out.cell_ptrs.data(), out.proof_ptrs.data());
      },
      [&] {
        return lumora_verify_cell_kzg_proof_batch(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                                  nullptr, out.verdict());
      },
      [&] {
        return lumora_compute_kzg_proof(nullptr, blob, scalar, out.proof.data(), out.y.data());
      },
      [&] { return lumora_compute_blob_kzg_proof(nullptr, blob, point, out.proof.data()); },
      [&] { return lumora_verify_kzg_proof(nullptr, point, scalar, scalar, point, out.verdict()); },
      [&] { return lumora_verify_blob_kzg_proof(nullptr, blob, point, point, out.verdict()); },
      [&] {
        return lumora_verify_blob_kzg_proof_batch(nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                                                  out.verdict());
      },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DEATH(lumora_free_error_message(calls[i]().error_msg), "context pointer is null");
  }
}

// A list of 2^60 or more entries cannot be allocated; the count is rejected
// before its pointer is read. The context exists only in the dying child.
TEST_F(CApiDeathTest, ListCountsOfTwoToTheSixtyStop) {
  Outputs out;
  const std::function<CResult(const DASContext*)> calls[] = {
      [&](const DASContext* ctx) {
        return lumora_recover_cells_and_proofs(ctx, TOO_MANY, nullptr, 0, nullptr,
                                               out.cell_ptrs.data(), out.proof_ptrs.data());
      },
      [&](const DASContext* ctx) {  // the copy of the recovery indices
        return lumora_recover_cells_and_proofs(ctx, 0, nullptr, TOO_MANY, nullptr,
                                               out.cell_ptrs.data(), out.proof_ptrs.data());
      },
      [&](const DASContext* ctx) {
        return lumora_verify_cell_kzg_proof_batch(ctx, 0, nullptr, 0, nullptr, 0, nullptr,
                                                  UINT64_MAX, nullptr, out.verdict());
      },
      [&](const DASContext* ctx) {
        return lumora_verify_blob_kzg_proof_batch(ctx, TOO_MANY, nullptr, 0, nullptr, 0, nullptr,
                                                  out.verdict());
      },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DEATH(
        {
          DASContext* ctx = lumora_das_context_new(false);
          lumora_free_error_message(calls[i](ctx).error_msg);
          lumora_das_context_free(ctx);
        },
        "capacity overflow");
  }
}

}  // namespace
