/*
 * Builds four reference blobs once per process, each extended through the C interface, and decides
 * whether a mutated cell or blob proof must still verify. known_blobs keeps the list in a static
 * that is filled on its first call, and every later call returns that same list. genuine_cell and
 * genuine_blob_proof first look for an exact match among the known blobs' own outputs. Failing
 * that, they accept a constant polynomial c opened by the identity proof under the commitment c*G.
 */
#include "known_blobs.hpp"

#include <algorithm>

namespace lumora_fuzz {

namespace {

// Only the last byte of each 32-byte big-endian element is set, so every element equals value;
// with value 5, each element is 5, which is below r.
Bytes constant_elements(size_t size, uint8_t value) {
  Bytes bytes(size, 0);
  for (size_t offset = SCALAR_SIZE - 1; offset < size; offset += SCALAR_SIZE) bytes[offset] = value;
  return bytes;
}

// c*G for the constant c of a constant blob or cell.
Bytes constant_commitment(const Bytes& elements) {
  // Only the first element is read as c; both callers reach this only after is_constant has
  // passed, so that element stands for all of them.
  return compress(generator_times(scalar_from_be(elements.data())));
}

}  // namespace

Extended extend(const Bytes& blob) {
  // The callback receives each step's result and fails the run unless it is Ok, with what naming
  // the step.
  return c_api_testing::extend(
      context(), blob, [](CResult result, const Outputs& out, const std::string& what) {
        FUZZ_CHECK(outcome(result, out, false) == "Ok", what + " of a canonical blob");
      });
}

const std::vector<Extended>& known_blobs() {
  // The lambda runs once, on the first call; later calls return the same vector, so references
  // from pick_known stay valid.
  static const std::vector<Extended> blobs = [] {
    std::vector<Extended> list;
    list.push_back(extend(Bytes(BLOB_SIZE, 0)));
    list.push_back(extend(constant_elements(BLOB_SIZE, 5)));
    list.push_back(extend(seeded_blob(1)));
    list.push_back(extend(seeded_blob(2)));
    return list;
  }();
  return blobs;
}

const Extended& pick_known(FuzzedDataProvider& data) {
  const auto& blobs = known_blobs();
  // With four blobs, the index drawn is 0 to 3.
  return blobs[data.ConsumeIntegralInRange<size_t>(0, blobs.size() - 1)];
}

bool is_constant(const Bytes& elements) {
  // Every later element is compared with the first; an empty or single-element input counts as
  // constant.
  for (size_t offset = SCALAR_SIZE; offset < elements.size(); offset += SCALAR_SIZE) {
    if (!std::equal(elements.begin(), elements.begin() + SCALAR_SIZE,
                    elements.begin() + static_cast<ptrdiff_t>(offset))) {
      return false;
    }
  }
  return true;
}

bool genuine_cell(const Bytes& commitment, uint64_t index, const Bytes& cell, const Bytes& proof) {
  for (const Extended& e : known_blobs()) {
    // cells[index] and proofs[index] need index below the number of cells; all three items must
    // come from the same known blob.
    if (e.commitment == commitment && e.cells[index] == cell && e.proofs[index] == proof) {
      return true;
    }
  }
  // The constant case: the identity proof, a cell whose elements are all c, and the commitment
  // c*G.
  return proof == infinity() && is_constant(cell) && commitment == constant_commitment(cell);
}

bool genuine_blob_proof(const Bytes& blob, const Bytes& commitment, const Bytes& proof) {
  for (const Extended& e : known_blobs()) {
    if (e.blob == blob && e.commitment == commitment && e.blob_proof == proof) return true;
  }
  return proof == infinity() && is_constant(blob) && commitment == constant_commitment(blob);
}

void patch_element(FuzzedDataProvider& data, Bytes& elements) {
  // The element is chosen among size / 32 slots, so the input must hold at least one element.
  const size_t element = data.ConsumeIntegralInRange<size_t>(0, elements.size() / SCALAR_SIZE - 1);
  const auto at = elements.begin() + static_cast<ptrdiff_t>(element * SCALAR_SIZE);
  Bytes value = fuzz_scalar(data);
  // If the drawn value equals the current one, flipping the lowest bit of its last byte guarantees
  // that the element changes.
  if (std::equal(value.begin(), value.end(), at)) value[SCALAR_SIZE - 1] ^= 1;
  std::copy(value.begin(), value.end(), at);
}

}  // namespace lumora_fuzz
