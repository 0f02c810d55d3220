#pragma once

// Internals of the C layer shared with the Java layer: the context type behind
// the opaque pointer and handle, its creation and release, the verdict mapping
// of the verifying methods and the owned error message of a failed call.
//
// Whatever allocates here may throw std::bad_alloc: every entry point runs its
// body in lumora::run_at_boundary (common/boundary.hpp), which turns that into
// one clear stop.

#include <cstdint>

#include "bindings/c/include/lumora.h"
#include "common/result.hpp"
#include "eip7594/das_context.hpp"
#include "eip7594/errors.hpp"

// The C header names the opaque type at global scope; this is its definition.
// It wraps the library's context one to one: one heap block, same content.
struct DASContext {
  explicit DASContext(bool use_precomp) : inner(use_precomp) {}

  lumora::DASContext inner;
};

namespace c_lumora {

using DASContext = ::DASContext;

// A new context on the heap, never null: a broken invariant during
// construction stops the process, a failed allocation throws. Used by
// lumora_das_context_new and Java's DASContextNew, inside their guard.
DASContext* das_context_new(bool use_precomp);

// Null does nothing; otherwise destroys the context and frees its block.
void das_context_free(DASContext* ctx) noexcept;

// The outcome of a verifying method as a verdict: success is true, the two
// failed pairing checks (Verifier(FK20(InvalidProof)) and
// EIP4844(Verifier(InvalidProof))) are false, every other error stays an error.
lumora::Result<bool, lumora::errors::Error> verification_result_to_bool(
    lumora::Result<void, lumora::errors::Error> outcome);

// The same mapping for the C exports: an error becomes a CResult {Err, message}.
lumora::Result<bool, CResult> verification_result_to_bool_cresult(
    lumora::Result<void, lumora::errors::Error> outcome);

// {Err, debug text of the error}; the caller of the export owns the message
// and releases it with lumora_free_error_message.
CResult error_cresult(const lumora::errors::Error& error);

inline CResult ok_cresult() noexcept { return CResult{CResultStatus_Ok, nullptr}; }

// Output lists: entry i receives item i, for all 128 items.
void write_cells(const lumora::Cells& cells, uint8_t** out) noexcept;
void write_proofs(const lumora::KZGProofs& proofs, uint8_t** out) noexcept;

// Operation exports stop on a null context before touching anything else.
const lumora::DASContext& checked_context(const DASContext* ctx) noexcept;

}  // namespace c_lumora
