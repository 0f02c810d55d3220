// The blob operations: commitment, cells, and cells with proofs.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/debug_string.hpp"
#include "eip7594/tests/das_fixture.hpp"

namespace {

using namespace lumora_das_testing;

const lumora::DASContext& ctx() { return plain_context(); }

// Lower-case hex, two digits per byte, e.g. 0xc0 gives "c0", so a failing comparison prints
// readable points.
std::string hex(std::span<const uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : bytes) {
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

// Expected error text for a rejected element: its 32 bytes as a decimal list.
std::string scalar_error(std::span<const uint8_t, 32> bytes) {
  std::string list;
  for (size_t i = 0; i < bytes.size(); ++i) list += (i ? ", " : "") + std::to_string(bytes[i]);
  return "Serialization(CouldNotDeserializeScalar { bytes: [" + list + "] })";
}

// Element index occupies bytes 32*index to 32*index+31, so index must be below 4096.
void put_element(Blob& blob, size_t index, std::span<const uint8_t, 32> bytes) {
  std::memcpy(&blob[32 * index], bytes.data(), 32);
}

TEST(Prover, ZeroBlobGivesIdentityCommitmentZeroCellsAndIdentityProofs) {
  const Blob blob = zero_blob();
  std::array<uint8_t, 48> identity{};
  // 0xc0 followed by zeros is the compressed encoding of the G1 point at infinity, which the zero
  // polynomial commits to.
  identity[0] = 0xc0;

  const auto commitment = ctx().blob_to_kzg_commitment(blob_ref(blob));
  ASSERT_TRUE(commitment.has_value()) << outcome(commitment);
  EXPECT_EQ(*commitment, identity);

  const auto cells = ctx().compute_cells(blob_ref(blob));
  const auto both = ctx().compute_cells_and_kzg_proofs(blob_ref(blob));
  ASSERT_TRUE(cells.has_value() && both.has_value());
  const std::vector<uint8_t> zero_cell(BYTES_PER_CELL, 0);
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    EXPECT_EQ(cell_bytes(*cells)[i], zero_cell) << "cell " << i;
    EXPECT_EQ(cell_bytes(both->cells)[i], zero_cell) << "cell " << i;
    EXPECT_EQ(both->proofs[i], identity) << "proof " << i;
  }
}

// A constant polynomial c: every extended evaluation is c, every quotient is
// zero, and the commitment is [c]G1 (setup point 0 is the generator).
TEST(Prover, ConstantBlobGivesConstantCellsAndIdentityProofs) {
  std::array<uint8_t, 32> c{};
  // Big-endian 32 bytes, so the value is 5.
  c[31] = 5;
  Blob blob(BYTES_PER_BLOB);
  for (size_t i = 0; i < 4096; ++i) put_element(blob, i, c);

  const auto result = ctx().compute_cells_and_kzg_proofs(blob_ref(blob));
  ASSERT_TRUE(result.has_value()) << outcome(result);
  std::array<uint8_t, 48> identity{};
  identity[0] = 0xc0;
  for (size_t i = 0; i < CELLS_PER_EXT_BLOB; ++i) {
    for (size_t j = 0; j < 64; ++j) {
      // Each cell holds 64 elements of 32 bytes, and every one of them must be c.
      ASSERT_EQ(0, std::memcmp(result->cells[i]->data() + 32 * j, c.data(), 32)) << i << "/" << j;
    }
    EXPECT_EQ(result->proofs[i], identity) << "proof " << i;
  }

  blst_scalar five;
  blst_scalar_from_bendian(&five, c.data());
  blst_p1 expected;
  // 255 bits cover any scalar below r; this computes 5 times the G1 generator as the expected
  // commitment.
  blst_p1_mult(&expected, blst_p1_generator(), five.b, 255);
  std::array<uint8_t, 48> expected_bytes;
  blst_p1_compress(expected_bytes.data(), &expected);
  const auto commitment = ctx().blob_to_kzg_commitment(blob_ref(blob));
  ASSERT_TRUE(commitment.has_value());
  EXPECT_EQ(hex(*commitment), hex(expected_bytes));
}

// Every blob operation rejects the first non-canonical element before any
// work, with that element's bytes.
TEST(Prover, RejectsFirstNonCanonicalElement) {
  // r is the smallest non-canonical value and r - 1 the largest canonical one; r + 1 and all 0xff
  // are also out of range.
  const auto r = modulus_bytes();
  std::array<uint8_t, 32> r_minus_1 = r;
  r_minus_1[31] -= 1;
  std::array<uint8_t, 32> all_ff;
  all_ff.fill(0xff);
  std::array<uint8_t, 32> r_plus_1 = r;
  r_plus_1[31] += 1;

  struct Case {
    const char* name;
    std::vector<std::pair<size_t, std::array<uint8_t, 32>>> elements;  // written in order
    std::string expected;
  };
  // The third case writes element 9 before element 5, yet element 5 is reported, because the error
  // follows blob order, not write order.
  const std::vector<Case> cases = {
      {"last element equal to r", {{4095, r}}, scalar_error(r)},
      {"first element all 0xff", {{0, all_ff}}, scalar_error(all_ff)},
      {"two bad elements report the earlier", {{9, all_ff}, {5, r_plus_1}}, scalar_error(r_plus_1)},
      {"r - 1 is canonical", {{17, r_minus_1}}, "Ok"},
  };
  for (const Case& c : cases) {
    // The seeded blob is all canonical, so only the written elements can cause an error.
    Blob blob = random_blob(11);
    for (const auto& [index, bytes] : c.elements) put_element(blob, index, bytes);
    // All three operations must give the same outcome for each case.
    EXPECT_EQ(outcome(ctx().blob_to_kzg_commitment(blob_ref(blob))), c.expected) << c.name;
    EXPECT_EQ(outcome(ctx().compute_cells(blob_ref(blob))), c.expected) << c.name;
    EXPECT_EQ(outcome(ctx().compute_cells_and_kzg_proofs(blob_ref(blob))), c.expected) << c.name;
  }
}

// The cells alone equal the cells computed with the proofs, and every cell
// opens against the blob's commitment.
TEST(Prover, CellsMatchAndOpenAgainstTheCommitment) {
  // Seed 1's cells and proofs come from the shared cache, computed by
  // compute_cells_and_kzg_proofs.
  const ExtendedBlob& extended = extended_blob(1);
  const auto cells = ctx().compute_cells(blob_ref(extended.blob));
  ASSERT_TRUE(cells.has_value());
  EXPECT_EQ(cell_bytes(*cells), cell_bytes(extended.cells_and_proofs.cells));

  // Every cell is checked against the one commitment at its own index, all 128 in one batch.
  std::vector<Bytes48Ref> commitments(CELLS_PER_EXT_BLOB, Bytes48Ref(extended.commitment));
  std::vector<uint64_t> indices(CELLS_PER_EXT_BLOB);
  std::vector<Bytes48Ref> proofs;
  for (uint64_t k = 0; k < CELLS_PER_EXT_BLOB; ++k) {
    indices[k] = k;
    proofs.emplace_back(extended.cells_and_proofs.proofs[k]);
  }
  EXPECT_EQ(outcome(ctx().verify_cell_kzg_proof_batch(
                commitments, indices, cell_refs(extended.cells_and_proofs.cells), proofs)),
            "Ok");
}

}  // namespace
