/*
 * Test helpers for the C interface. They provide one context per process and a CResult reader that
 * frees messages and flags contract breaks. They also provide output buffers filled with a marker,
 * so a test can prove that nothing was written.
 */
#include "c_api_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace c_api_testing {

const DASContext* shared_context() {
  // A static local: built on the first call and freed by lumora_das_context_free at program exit.
  static const std::unique_ptr<DASContext, decltype(&lumora_das_context_free)> ctx(
      lumora_das_context_new(true), &lumora_das_context_free);
  return ctx.get();
}

Bytes random_blob(uint64_t seed) {
  return lumora_testing::random_field_elements(seed, LUMORA_BYTES_PER_BLOB);
}

std::string outcome(CResult result) {
  // An Ok that carries a message is flagged but still freed; freeing null does nothing.
  if (result.status == CResultStatus_Ok) {
    EXPECT_EQ(result.error_msg, nullptr) << "Ok carries a message";
    lumora_free_error_message(result.error_msg);
    return "Ok";
  }
  EXPECT_EQ(result.status, CResultStatus_Err) << "status is neither Ok nor Err";
  // A missing message on Err is reported and replaced by fixed text, so the caller's comparisons
  // still see something other than "Ok".
  if (result.error_msg == nullptr) {
    ADD_FAILURE() << "Err without a message";
    return "Err without a message";
  }
  // The text is copied before the message is freed.
  std::string message(result.error_msg);
  lumora_free_error_message(result.error_msg);
  EXPECT_FALSE(message.empty());
  return message;
}

PointerList::PointerList(const std::vector<Bytes>& items) {
  for (const Bytes& item : items) pointers_.push_back(item.data());
}

Outputs::Outputs()
    : cells(LUMORA_CELLS_PER_EXT_BLOB, Bytes(LUMORA_BYTES_PER_CELL, MARK)),
      proofs(LUMORA_CELLS_PER_EXT_BLOB, Bytes(LUMORA_BYTES_PER_PROOF, MARK)),
      commitment(LUMORA_BYTES_PER_COMMITMENT, MARK),
      proof(LUMORA_BYTES_PER_PROOF, MARK),
      y(LUMORA_BYTES_PER_FIELD_ELEMENT, MARK) {
  // cells and proofs already hold every buffer at this point, so these pointers address the final
  // buffers the exports write into.
  for (Bytes& cell : cells) cell_ptrs.push_back(cell.data());
  for (Bytes& p : proofs) proof_ptrs.push_back(p.data());
}

bool Outputs::untouched() const {
  const auto marked = [](const Bytes& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == MARK; });
  };
  // True only if every byte of every buffer is still MARK and the verdict byte is still
  // VERDICT_MARK.
  return std::all_of(cells.begin(), cells.end(), marked) &&
         std::all_of(proofs.begin(), proofs.end(), marked) && marked(commitment) && marked(proof) &&
         marked(y) && verdict_byte == VERDICT_MARK;
}

}  // namespace c_api_testing
