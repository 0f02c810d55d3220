#pragma once

// Helpers for calling the C interface, shared by its tests, the whole-library
// tests in tests/ and the fuzz targets. Everything goes through lumora.h and
// the standard library: the fuzz build has no GoogleTest and links the exports
// statically, the tests link the shared library. How a broken expectation is
// reported (a test failure or an abort) is left to the caller;
// c_api_gtest.hpp is the tests' side.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lumora.h"
#include "testing/bytes.hpp"

namespace c_api_testing {

using lumora_testing::Bytes;

using ContextPtr = std::unique_ptr<DASContext, decltype(&lumora_das_context_free)>;

ContextPtr new_context(bool use_precomp);

// One context with precomputed tables per process, built on first use and
// released at exit.
const DASContext* shared_context();

// 131072 bytes of canonical field elements, the same for the same seed.
Bytes random_blob(uint64_t seed);

// ---- records ----------------------------------------------------------------

// A CResult read once, its message released. `text` is "Ok" or the message;
// `problems` lists what is inconsistent about the record itself: Ok with a
// message, a status that is neither Ok nor Err, Err without a message or
// with an empty one.
struct Record {
  bool ok = false;
  std::string text;
  std::vector<std::string> problems;
};

Record read_record(CResult result);

// ---- calling the exports ----------------------------------------------------

// A counted pointer list as the exports take it; an empty list passes a null
// pointer, which the exports must accept.
class PointerList {
 public:
  explicit PointerList(const std::vector<Bytes>& items);
  uint64_t count() const { return pointers_.size(); }
  const uint8_t* const* data() const { return pointers_.empty() ? nullptr : pointers_.data(); }

 private:
  std::vector<const uint8_t*> pointers_;
};

// The index list as the exports take it; null when empty.
inline const uint64_t* data_or_null(const std::vector<uint64_t>& values) {
  return values.empty() ? nullptr : values.data();
}

// Output buffers of every kind, each its own heap block of its exact size and
// filled with a marker, so that a caller can tell whether a call wrote them
// and AddressSanitizer sees any write past one.
struct Outputs {
  static constexpr uint8_t MARK = 0xa5;
  static constexpr uint8_t VERDICT_MARK = 0x5a;

  Outputs();

  std::vector<Bytes> cells;   // 128 x 2048
  std::vector<Bytes> proofs;  // 128 x 48
  std::vector<uint8_t*> cell_ptrs;
  std::vector<uint8_t*> proof_ptrs;
  Bytes commitment;  // 48
  Bytes proof;       // 48
  Bytes y;           // 32
  // The verdict is written through a bool*; its byte is read back raw, so a
  // caller can see both "untouched" and "exactly 0 or 1".
  unsigned char verdict_byte = VERDICT_MARK;

  bool* verdict() { return reinterpret_cast<bool*>(&verdict_byte); }
  // True when no buffer (the verdict byte included) was written.
  bool untouched() const;
  // Every cell, then every proof, in hex.
  std::string cells_and_proofs_hex() const;
};

// The exports that take lists, on vectors.
CResult recover(const DASContext* ctx, const std::vector<Bytes>& cells,
                const std::vector<uint64_t>& indices, Outputs& out);
CResult verify_cell_batch(const DASContext* ctx, const std::vector<Bytes>& commitments,
                          const std::vector<uint64_t>& indices, const std::vector<Bytes>& cells,
                          const std::vector<Bytes>& proofs, Outputs& out);
CResult verify_blob_batch(const DASContext* ctx, const std::vector<Bytes>& blobs,
                          const std::vector<Bytes>& commitments, const std::vector<Bytes>& proofs,
                          Outputs& out);

// 0, 1, ..., n - 1.
std::vector<uint64_t> first_indices(uint64_t n);
// `highest`, `highest` - 2, ... down to 1 or 0: half of the cells, the last
// first.
std::vector<uint64_t> every_other_index_down_from(uint64_t highest);
// The cells at `indices`, in their order.
std::vector<Bytes> cells_at(const std::vector<Bytes>& cells, const std::vector<uint64_t>& indices);

// ---- blobs with what the library computes from them -------------------------

struct Extended {
  Bytes blob;
  Bytes commitment;
  Bytes blob_proof;
  std::vector<Bytes> cells;
  std::vector<Bytes> proofs;
};

// Gets the record of each call that must succeed, the outputs it was given
// and what it computed ("commitment", "cells", "blob proof").
using ExpectOk = std::function<void(CResult result, const Outputs& out, const std::string& what)>;

// The commitment, the cells and their proofs, and the blob proof of a
// canonical blob, computed through the C interface.
Extended extend(const DASContext* ctx, const Bytes& blob, const ExpectOk& expect_ok);

// Random blobs as the parallel lists the batch calls take, with the cells of
// the first only: cells cost the most.
struct ExtendedBlobs {
  std::vector<Bytes> blobs;
  std::vector<Bytes> commitments;
  std::vector<Bytes> blob_proofs;
  std::vector<Bytes> cells;   // the 128 cells of blobs[0]
  std::vector<Bytes> proofs;  // their proofs
};

// random_blob(first_seed), random_blob(first_seed + 1), ...: `count` blobs.
ExtendedBlobs extend_random_blobs(const DASContext* ctx, uint64_t first_seed, size_t count,
                                  const ExpectOk& expect_ok);

// ---- text -------------------------------------------------------------------

// Two lower-case digits per byte, no prefix.
std::string hex(std::span<const uint8_t> bytes);

// The messages of items that do not decode, as the library words them:
// the bytes in decimal, "[1, 2, ...]".
std::string debug_bytes(const uint8_t* bytes, size_t size);
std::string scalar_error(const uint8_t* element);  // CouldNotDeserializeScalar { .. }, 32 bytes
std::string point_error(const uint8_t* point);     // CouldNotDeserializeG1Point { .. }, 48 bytes

}  // namespace c_api_testing
