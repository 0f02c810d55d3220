/*
 * Implements the shared C-layer internals and the context and error exports. Contexts are heap
 * blocks handed out as raw pointers and released with delete. A failed call returns a heap message
 * that the caller frees with lumora_free_error_message. Verifying methods turn a failed pairing
 * check into a false verdict rather than an error.
 */
#include "bindings/c/src/lib.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/boundary.hpp"
#include "common/debug_string.hpp"
#include "common/stop.hpp"
#include "serialization/constants.hpp"

// If the header and library constants ever differ, compilation fails here instead of callers
// passing buffers of the wrong size.
static_assert(LUMORA_BYTES_PER_FIELD_ELEMENT == lumora_serialization::BYTES_PER_FIELD_ELEMENT);
static_assert(LUMORA_BYTES_PER_BLOB == lumora_serialization::BYTES_PER_BLOB);
static_assert(LUMORA_BYTES_PER_CELL == lumora_serialization::BYTES_PER_CELL);
static_assert(LUMORA_BYTES_PER_COMMITMENT == lumora_serialization::BYTES_PER_COMMITMENT);
static_assert(LUMORA_BYTES_PER_PROOF == lumora_serialization::BYTES_PER_PROOF);
static_assert(LUMORA_CELLS_PER_EXT_BLOB == lumora_serialization::CELLS_PER_EXT_BLOB);
// Fixes the ABI widths callers rely on: a four-byte status and a one-byte verdict flag.
static_assert(sizeof(CResultStatus) == 4 && sizeof(bool) == 1);

namespace c_lumora {

namespace {

namespace errors = lumora::errors;

// The two outcomes of well-formed input whose pairing check fails.
bool is_failed_pairing_check(const errors::Error& error) {
  // Both errors are built and compared by value, so only these exact variants count as a false
  // verdict.
  const errors::Error invalid_cell_batch = errors::error::Verifier{
      errors::verifier_error::FK20{lumora_multi_open::fk20_verifier_error::InvalidProof{}}};
  const errors::Error invalid_eip4844_proof =
      errors::error::EIP4844{errors::eip4844_error::Verifier{
          lumora_single_open::single_open_verifier_error::InvalidProof{}}};
  return error == invalid_cell_batch || error == invalid_eip4844_proof;
}

}  // namespace

DASContext* das_context_new(bool use_precomp) {
  // Ownership passes to the caller; das_context_free releases it with the matching delete.
  return std::make_unique<DASContext>(use_precomp).release();
}

void das_context_free(DASContext* ctx) noexcept { delete ctx; }

lumora::Result<bool, errors::Error> verification_result_to_bool(
    lumora::Result<void, errors::Error> outcome) {
  if (outcome.has_value()) return true;
  errors::Error error = std::move(outcome).error();
  // A failed pairing check is a valid answer, not a fault: the export returns Ok with false, while
  // malformed input stays an error.
  if (is_failed_pairing_check(error)) return false;
  return lumora::Err{std::move(error)};
}

lumora::Result<bool, CResult> verification_result_to_bool_cresult(
    lumora::Result<void, errors::Error> outcome) {
  auto verdict = verification_result_to_bool(std::move(outcome));
  if (verdict.has_value()) return *verdict;
  return lumora::Err{error_cresult(verdict.error())};
}

CResult error_cresult(const errors::Error& error) {
  const std::string text = lumora::debug_string(error);
  // The rendering never holds a NUL; one would cut the caller's string short.
  // Fixed text: callers match it exactly.
  if (text.find('\0') != std::string::npos) lumora::stop("Unable to convert error to CString");
  // One extra byte for the terminator: a text of 5 characters takes 6 bytes, copied together with
  // its NUL.
  auto message = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(message.get(), text.c_str(), text.size() + 1);
  return CResult{CResultStatus_Err, message.release()};
}

void write_cells(const lumora::Cells& cells, uint8_t** out) noexcept {
  for (size_t i = 0; i < cells.size(); ++i) {
    // out must hold one buffer per cell, each at least as large as the cell.
    std::memcpy(out[i], cells[i]->data(), cells[i]->size());
  }
}

void write_proofs(const lumora::KZGProofs& proofs, uint8_t** out) noexcept {
  for (size_t i = 0; i < proofs.size(); ++i) {
    std::memcpy(out[i], proofs[i].data(), proofs[i].size());
  }
}

const lumora::DASContext& checked_context(const DASContext* ctx) noexcept {
  // Fixed text: callers match it exactly.
  if (ctx == nullptr) lumora::stop("context pointer is null");
  return ctx->inner;
}

}  // namespace c_lumora

DASContext* lumora_das_context_new(bool use_precomp) noexcept {
  // Runs in the guard, so a failed allocation stops the process instead of crossing the C boundary
  // as an exception.
  return lumora::run_at_boundary([&] { return c_lumora::das_context_new(use_precomp); });
}

void lumora_das_context_free(DASContext* ctx) noexcept { c_lumora::das_context_free(ctx); }

void lumora_free_error_message(char* error_msg) noexcept {
  // Allocated by error_cresult as an array of char.
  std::unique_ptr<char[]> owned(error_msg);
}

uint64_t lumora_constant_bytes_per_cell(void) noexcept {
  return lumora_serialization::BYTES_PER_CELL;
}

uint64_t lumora_constant_bytes_per_proof(void) noexcept {
  return lumora_serialization::BYTES_PER_PROOF;
}

uint64_t lumora_constant_cells_per_ext_blob(void) noexcept {
  return lumora_serialization::CELLS_PER_EXT_BLOB;
}
