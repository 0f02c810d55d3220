#include "eip7594/verifier.hpp"

#include <cstring>
#include <optional>
#include <random>
#include <unordered_map>
#include <utility>

#include "cryptography/bls12_381/parallelism.hpp"
#include "serialization/constants.hpp"

namespace lumora {

namespace verifier {

namespace {

using lumora_serialization::BYTES_PER_COMMITMENT;

// Drawn once per process. Callers choose the commitments, so the bucket of a
// commitment must not be predictable, or a batch of colliding commitments
// would make deduplication quadratic.
uint64_t hash_key() {
  static const uint64_t key = [] {
    std::random_device source;
    const uint64_t high = source();
    const uint64_t low = source();
    return high << 32 | low;
  }();
  return key;
}

// Bijective finaliser: every input bit reaches every output bit.
uint64_t mix(uint64_t x) {
  x ^= x >> 32;
  x *= 0xd6e8feb86659fd93ULL;
  x ^= x >> 32;
  x *= 0xd6e8feb86659fd93ULL;
  x ^= x >> 32;
  return x;
}

// A view of one commitment's 48 bytes in the caller's memory.
struct CommitmentKey {
  const uint8_t* bytes;
  bool operator==(const CommitmentKey& other) const {
    return std::memcmp(bytes, other.bytes, BYTES_PER_COMMITMENT) == 0;
  }
};

struct KeyedCommitmentHash {
  uint64_t key = hash_key();
  size_t operator()(const CommitmentKey& commitment) const {
    static_assert(BYTES_PER_COMMITMENT % 8 == 0);
    uint64_t h = key;
    for (size_t offset = 0; offset < BYTES_PER_COMMITMENT; offset += 8) {
      uint64_t word;
      std::memcpy(&word, commitment.bytes + offset, sizeof(word));
      h = mix(h ^ word);
    }
    return static_cast<size_t>(h);
  }
};

errors::Error verifier_error(errors::VerifierError error) {
  return errors::error::Verifier{std::move(error)};
}

errors::Error serialization_error(lumora_serialization::errors::Error error) {
  return errors::error::Serialization{std::move(error)};
}

}  // namespace

DeduplicatedCommitments deduplicate_commitments(std::span<const Bytes48Ref> commitments) {
  DeduplicatedCommitments out;
  out.commitment_indices.reserve(commitments.size());
  std::unordered_map<CommitmentKey, uint64_t, KeyedCommitmentHash> positions;
  positions.reserve(commitments.size());
  for (const Bytes48Ref commitment : commitments) {
    const auto [it, inserted] =
        positions.try_emplace(CommitmentKey{commitment.data()}, out.row_commitments.size());
    if (inserted) out.row_commitments.push_back(commitment);
    out.commitment_indices.push_back(it->second);
  }
  return out;
}

}  // namespace verifier

LumoraResult<void> DASContext::verify_cell_kzg_proof_batch(
    std::span<const Bytes48Ref> commitments, std::span<const uint64_t> cell_indices,
    std::span<const CellRef> cells, std::span<const Bytes48Ref> proofs) const {
  namespace ve = errors::verifier_error;
  auto [row_commitments, commitment_indices] = verifier::deduplicate_commitments(commitments);

  const size_t n = commitment_indices.size();
  if (cell_indices.size() != n || cells.size() != n || proofs.size() != n) {
    return Err(verifier::verifier_error(ve::BatchVerificationInputsMustHaveSameLength{
        n, cell_indices.size(), cells.size(), proofs.size()}));
  }
  // Deduplication never yields an index past the rows; checked all the same,
  // since the verifier indexes with it.
  for (const uint64_t commitment_index : commitment_indices) {
    if (commitment_index >= row_commitments.size()) {
      return Err(verifier::verifier_error(
          ve::InvalidCommitmentIndex{commitment_index, row_commitments.size()}));
    }
  }
  for (const uint64_t cell_index : cell_indices) {
    if (cell_index >= lumora_serialization::CELLS_PER_EXT_BLOB) {
      return Err(verifier::verifier_error(
          ve::CellIndexOutOfRange{cell_index, lumora_serialization::CELLS_PER_EXT_BLOB}));
    }
  }
  if (n == 0) return {};

  // The three lists decode at once; their errors are reported in the order
  // commitments, proofs, cells, as decoding them one after another would.
  std::optional<lumora_serialization::SerializationResult<std::vector<blst_p1_affine>>> row_points;
  std::optional<lumora_serialization::SerializationResult<std::vector<blst_p1_affine>>>
      proof_points;
  std::optional<lumora_serialization::SerializationResult<std::vector<std::vector<blst_fr>>>>
      cosets;
  lumora_bls12_381::parallel_invoke(
      // Named in an init-capture: clang before 16 cannot capture a structured binding.
      [&, &rows = row_commitments] {
        row_points = lumora_serialization::deserialize_compressed_g1_points(rows);
      },
      [&] { proof_points = lumora_serialization::deserialize_compressed_g1_points(proofs); },
      [&] { cosets = lumora_serialization::deserialize_cells(cells); });
  if (!*row_points) return Err(verifier::serialization_error(std::move(*row_points).error()));
  if (!*proof_points) return Err(verifier::serialization_error(std::move(*proof_points).error()));
  if (!*cosets) return Err(verifier::serialization_error(std::move(*cosets).error()));

  auto verdict = verifier_ctx.verifier.verify_multi_opening(**row_points, commitment_indices,
                                                            cell_indices, **cosets, **proof_points);
  if (!verdict) return Err(verifier::verifier_error(ve::FK20{std::move(verdict).error()}));
  return {};
}

}  // namespace lumora
