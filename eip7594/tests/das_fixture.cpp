/*
 * Builds the shared fixtures for the context tests. Two contexts, one constructed with false and
 * one with true, are each created once per process on first call. Seeded random blobs and a zero
 * blob come with views over them, and a per-seed cache holds a blob's commitment, cells and
 * proofs, computed with the false context. The remaining helpers turn cells into reference views,
 * either all of them or those at given indices, and copy cells and proofs into plain byte vectors
 * for comparison.
 */
#include "eip7594/tests/das_fixture.hpp"

#include <map>
#include <memory>
#include <mutex>

#include "testing/bytes.hpp"

namespace lumora_das_testing {

const lumora::DASContext& plain_context() {
  // A function-local static is built once even when the first calls come from several threads at
  // once, and it lives until the process exits.
  static const auto ctx = std::make_unique<lumora::DASContext>(false);
  return *ctx;
}

const lumora::DASContext& table_context() {
  static const auto ctx = std::make_unique<lumora::DASContext>(true);
  return *ctx;
}

const lumora::DASContext& context(bool use_precomp) {
  return use_precomp ? table_context() : plain_context();
}

std::array<uint8_t, 32> modulus_bytes() { return lumora_testing::SCALAR_MODULUS; }

Blob random_blob(uint64_t seed) {
  return lumora_testing::random_field_elements(seed, BYTES_PER_BLOB);
}

Blob zero_blob() { return Blob(BYTES_PER_BLOB, 0); }

lumora::BlobRef blob_ref(const Blob& blob) { return lumora::BlobRef(blob.data(), BYTES_PER_BLOB); }

const ExtendedBlob& extended_blob(uint64_t seed) {
  static std::mutex mutex;
  static std::map<uint64_t, std::unique_ptr<ExtendedBlob>> cache;
  // One lock covers the whole lookup, so two threads asking for the same new seed never compute it
  // twice; entries are never erased, so returned references stay valid.
  std::lock_guard lock(mutex);
  auto& entry = cache[seed];
  if (!entry) {
    Blob blob = random_blob(seed);
    auto commitment = plain_context().blob_to_kzg_commitment(blob_ref(blob));
    auto cells = plain_context().compute_cells_and_kzg_proofs(blob_ref(blob));
    entry = std::make_unique<ExtendedBlob>(
        ExtendedBlob{std::move(blob), *commitment, std::move(*cells)});
  }
  return *entry;
}

std::vector<CellRef> cell_refs(const lumora::Cells& cells) {
  std::vector<CellRef> refs;
  for (const auto& cell : cells) refs.emplace_back(*cell);
  return refs;
}

std::vector<CellRef> cell_refs(const lumora::Cells& cells, std::span<const uint64_t> indices) {
  std::vector<CellRef> refs;
  // Refs follow the order of indices, repeats included; e.g. indices {5, 2} give refs to cell 5
  // and then cell 2.
  for (const uint64_t index : indices) refs.emplace_back(*cells[index]);
  return refs;
}

std::vector<std::vector<uint8_t>> cell_bytes(const lumora::Cells& cells) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& cell : cells) out.emplace_back(cell->begin(), cell->end());
  return out;
}

std::vector<std::vector<uint8_t>> proof_bytes(const lumora::KZGProofs& proofs) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& proof : proofs) out.emplace_back(proof.begin(), proof.end());
  return out;
}

}  // namespace lumora_das_testing
