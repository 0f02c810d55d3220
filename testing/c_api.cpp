/*
 * Wraps the C interface for the tests and fuzz targets. It builds contexts, turns each CResult
 * into a Record, and passes vectors of byte buffers as the counted pointer lists the exports take.
 * Results land in marked Outputs buffers that callers inspect afterwards. extend and
 * extend_random_blobs chain the commitment, blob-proof and cell exports and hand each result to
 * the caller's ExpectOk. If a call fails and expect_ok returns, the values copied out may still
 * hold the marker. Text helpers build the hex and decimal byte lists used in expected error
 * messages.
 */
#include "testing/c_api.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace c_api_testing {

namespace {

// The commitment is computed first because the blob-proof export takes it as an input; both
// outputs share one Outputs.
std::pair<Bytes, Bytes> commitment_and_blob_proof(const DASContext* ctx, const Bytes& blob,
                                                  const ExpectOk& expect_ok) {
  Outputs out;
  expect_ok(lumora_blob_to_kzg_commitment(ctx, blob.data(), out.commitment.data()), out,
            "commitment");
  expect_ok(
      lumora_compute_blob_kzg_proof(ctx, blob.data(), out.commitment.data(), out.proof.data()), out,
      "blob proof");
  return {out.commitment, out.proof};
}

// The export writes all the cells and proofs through the pointer arrays Outputs prepared; the
// returned vectors are built from out's buffers.
std::pair<std::vector<Bytes>, std::vector<Bytes>> cells_and_proofs(const DASContext* ctx,
                                                                   const Bytes& blob,
                                                                   const ExpectOk& expect_ok) {
  Outputs out;
  expect_ok(lumora_compute_cells_and_kzg_proofs(ctx, blob.data(), out.cell_ptrs.data(),
                                                out.proof_ptrs.data()),
            out, "cells");
  return {out.cells, out.proofs};
}

}  // namespace

// The deleter is lumora_das_context_free, so the context is released when the ContextPtr is
// destroyed.
ContextPtr new_context(bool use_precomp) {
  return ContextPtr(lumora_das_context_new(use_precomp), &lumora_das_context_free);
}

const DASContext* shared_context() {
  // A function-local static, so concurrent first calls still build the context only once.
  static const ContextPtr ctx = new_context(true);
  return ctx.get();
}

Bytes random_blob(uint64_t seed) {
  return lumora_testing::random_field_elements(seed, LUMORA_BYTES_PER_BLOB);
}

// Each check adds to problems instead of stopping. An unknown status with a null message therefore
// records two problems. Every path that holds a message releases it, so each CResult must be read
// here only once.
Record read_record(CResult result) {
  Record record;
  record.ok = result.status == CResultStatus_Ok;
  if (record.ok) {
    if (result.error_msg != nullptr) record.problems.push_back("Ok carries a message");
    // A message on an Ok result is recorded as a problem above and still released here.
    lumora_free_error_message(result.error_msg);
    record.text = "Ok";
    return record;
  }
  // Any status other than Ok takes the error path; an unknown status is flagged, but its message
  // is still read.
  if (result.status != CResultStatus_Err) {
    record.problems.push_back("status " + std::to_string(result.status) + " is neither Ok nor Err");
  }
  if (result.error_msg == nullptr) {
    record.problems.push_back("Err without a message");
    record.text = "Err without a message";
    return record;
  }
  // Copied into the record before the release, because text must outlive the library's buffer.
  record.text = result.error_msg;
  lumora_free_error_message(result.error_msg);
  if (record.text.empty()) record.problems.push_back("Err with an empty message");
  return record;
}

// Holds only the addresses of the items' buffers, so the list stays usable only while those
// vectors live and are not resized.
PointerList::PointerList(const std::vector<Bytes>& items) {
  pointers_.reserve(items.size());
  for (const Bytes& item : items) pointers_.push_back(item.data());
}

Outputs::Outputs()
    : cells(LUMORA_CELLS_PER_EXT_BLOB, Bytes(LUMORA_BYTES_PER_CELL, MARK)),
      proofs(LUMORA_CELLS_PER_EXT_BLOB, Bytes(LUMORA_BYTES_PER_PROOF, MARK)),
      commitment(LUMORA_BYTES_PER_COMMITMENT, MARK),
      proof(LUMORA_BYTES_PER_PROOF, MARK),
      y(LUMORA_BYTES_PER_FIELD_ELEMENT, MARK) {
  // The pointer arrays are filled once cells and proofs have their final size, because they point
  // into those vectors' storage. A copied Outputs would keep pointing at the original's buffers.
  for (Bytes& cell : cells) cell_ptrs.push_back(cell.data());
  for (Bytes& p : proofs) proof_ptrs.push_back(p.data());
}

// Checks every byte of every buffer against MARK and the verdict byte against VERDICT_MARK.
bool Outputs::untouched() const {
  const auto marked = [](const Bytes& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == MARK; });
  };
  return std::all_of(cells.begin(), cells.end(), marked) &&
         std::all_of(proofs.begin(), proofs.end(), marked) && marked(commitment) && marked(proof) &&
         marked(y) && verdict_byte == VERDICT_MARK;
}

// No separator is added. With the header's sizes, 128 cells of 2048 bytes plus 128 proofs of 48
// bytes make 268288 bytes, which is 536576 hex characters.
std::string Outputs::cells_and_proofs_hex() const {
  std::string text;
  for (const Bytes& cell : cells) text += hex(cell);
  for (const Bytes& p : proofs) text += hex(p);
  return text;
}

// The counts come from the vectors themselves, so cells and indices of different lengths reach the
// export as given.
CResult recover(const DASContext* ctx, const std::vector<Bytes>& cells,
                const std::vector<uint64_t>& indices, Outputs& out) {
  const PointerList list(cells);
  return lumora_recover_cells_and_proofs(ctx, list.count(), list.data(), indices.size(),
                                         data_or_null(indices), out.cell_ptrs.data(),
                                         out.proof_ptrs.data());
}

// Each list carries its own count, so a test can hand the export lists of unequal length; the
// verdict goes to out's verdict byte.
CResult verify_cell_batch(const DASContext* ctx, const std::vector<Bytes>& commitments,
                          const std::vector<uint64_t>& indices, const std::vector<Bytes>& cells,
                          const std::vector<Bytes>& proofs, Outputs& out) {
  const PointerList c(commitments), l(cells), p(proofs);
  return lumora_verify_cell_kzg_proof_batch(ctx, c.count(), c.data(), indices.size(),
                                            data_or_null(indices), l.count(), l.data(), p.count(),
                                            p.data(), out.verdict());
}

CResult verify_blob_batch(const DASContext* ctx, const std::vector<Bytes>& blobs,
                          const std::vector<Bytes>& commitments, const std::vector<Bytes>& proofs,
                          Outputs& out) {
  const PointerList b(blobs), c(commitments), p(proofs);
  return lumora_verify_blob_kzg_proof_batch(ctx, b.count(), b.data(), c.count(), c.data(),
                                            p.count(), p.data(), out.verdict());
}

// n = 0 gives an empty list, which the calls above pass as a null pointer.
std::vector<uint64_t> first_indices(uint64_t n) {
  std::vector<uint64_t> indices;
  for (uint64_t i = 0; i < n; ++i) indices.push_back(i);
  return indices;
}

std::vector<uint64_t> every_other_index_down_from(uint64_t highest) {
  std::vector<uint64_t> indices;
  // The unsigned wrap ends the loop. From 5 the values are 5, 3 and 1; then 1 - 2 wraps above
  // highest and the condition fails. From 4 the loop ends after 0.
  for (uint64_t i = highest; i <= highest; i -= 2) indices.push_back(i);  // stops on wrapping
  return indices;
}

std::vector<Bytes> cells_at(const std::vector<Bytes>& cells, const std::vector<uint64_t>& indices) {
  std::vector<Bytes> out;
  out.reserve(indices.size());
  // at() throws std::out_of_range for an index past the end of cells.
  for (const uint64_t i : indices) out.push_back(cells.at(i));
  return out;
}

Extended extend(const DASContext* ctx, const Bytes& blob, const ExpectOk& expect_ok) {
  Extended e;
  e.blob = blob;
  std::tie(e.commitment, e.blob_proof) = commitment_and_blob_proof(ctx, blob, expect_ok);
  // The cells come from a second, separate Outputs over the same blob.
  std::tie(e.cells, e.proofs) = cells_and_proofs(ctx, blob, expect_ok);
  return e;
}

ExtendedBlobs extend_random_blobs(const DASContext* ctx, uint64_t first_seed, size_t count,
                                  const ExpectOk& expect_ok) {
  ExtendedBlobs b;
  // Seeds run from first_seed to first_seed + count - 1; count 0 leaves every list empty.
  for (uint64_t seed = first_seed; seed < first_seed + count; ++seed) {
    b.blobs.push_back(random_blob(seed));
    auto [commitment, blob_proof] = commitment_and_blob_proof(ctx, b.blobs.back(), expect_ok);
    b.commitments.push_back(std::move(commitment));
    b.blob_proofs.push_back(std::move(blob_proof));
  }
  // Only blobs[0] is extended to cells, so cells and proofs stay empty when count is 0.
  if (!b.blobs.empty()) std::tie(b.cells, b.proofs) = cells_and_proofs(ctx, b.blobs[0], expect_ok);
  return b;
}

std::string hex(std::span<const uint8_t> bytes) { return lumora_testing::to_hex(bytes).substr(2); }

// Decimal, separated by a comma and a space: bytes {1, 255} give "[1, 255]", and size 0 gives
// "[]".
std::string debug_bytes(const uint8_t* bytes, size_t size) {
  std::string text = "[";
  for (size_t i = 0; i < size; ++i) {
    if (i != 0) text += ", ";
    text += std::to_string(bytes[i]);
  }
  return text + "]";
}

// Reads exactly LUMORA_BYTES_PER_FIELD_ELEMENT bytes starting at element.
std::string scalar_error(const uint8_t* element) {
  return "CouldNotDeserializeScalar { bytes: " +
         debug_bytes(element, LUMORA_BYTES_PER_FIELD_ELEMENT) + " }";
}

// Reads exactly LUMORA_BYTES_PER_COMMITMENT bytes starting at point.
std::string point_error(const uint8_t* point) {
  return "CouldNotDeserializeG1Point { bytes: " + debug_bytes(point, LUMORA_BYTES_PER_COMMITMENT) +
         " }";
}

}  // namespace c_api_testing
