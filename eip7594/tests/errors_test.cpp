/*
 * Checks the text that debug_string gives for errors and how errors compare. One table pairs error
 * values with their exact expected renderings. It covers the top-level variants Verifier,
 * Recovery, EIP4844, Serialization and Prover, as well as nested component errors, byte-vector
 * fields and the largest 64-bit value. The table feeds both the exact-text test and the test that
 * limits every character to letters, digits and a few marks, while a separate test shows that
 * equality takes the whole variant path into account.
 */
#include "eip7594/errors.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using lumora::debug_string;
using namespace lumora::errors;
namespace ser = lumora_serialization::errors;
namespace rs = lumora_erasure_codes::reed_solomon_error;
namespace single = lumora_single_open::single_open_verifier_error;

// Renders count copies of item as a list, e.g. ("0", 3) gives "[0, 0, 0]" and a count of 0 gives
// "[]".
std::string repeated_list(const std::string& item, size_t count) {
  std::string out = "[";
  for (size_t i = 0; i < count; ++i) out += (i == 0 ? "" : ", ") + item;
  return out + "]";
}

struct Case {
  Error error;
  std::string text;
};

// Variants wrap their inner error in parentheses, fields appear as name: value inside braces,
// variants without fields appear bare, and byte vectors appear as decimal lists.
std::vector<Case> rendering_cases() {
  constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
  return {
      {error::Verifier{verifier_error::CellIndexOutOfRange{200, 128}},
       "Verifier(CellIndexOutOfRange { cell_index: 200, max_number_of_cells: 128 })"},
      {error::Verifier{
           verifier_error::FK20{lumora_multi_open::fk20_verifier_error::InvalidProof{}}},
       "Verifier(FK20(InvalidProof))"},
      {error::Recovery{recovery_error::NotEnoughCellsToReconstruct{63, 64}},
       "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 63, min_cells_needed: 64 })"},
      {error::Recovery{recovery_error::CellIndicesNotUnique{}}, "Recovery(CellIndicesNotUnique)"},
      {error::Recovery{recovery_error::CellIndexOutOfRange{200, 128}},
       "Recovery(CellIndexOutOfRange { cell_index: 200, max_number_of_cells: 128 })"},
      {error::EIP4844{eip4844_error::Verifier{single::InvalidProof{}}},
       "EIP4844(Verifier(InvalidProof))"},
      {error::EIP4844{
           eip4844_error::Verifier{single::BatchVerificationInputsMustHaveSameLength{2, 1, 2}}},
       "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength { blobs_len: 2, "
       "commitments_len: 1, proofs_len: 2 }))"},
      {error::Serialization{ser::error::CouldNotDeserializeScalar{std::vector<uint8_t>(32, 255)}},
       "Serialization(CouldNotDeserializeScalar { bytes: " + repeated_list("255", 32) + " })"},
      {error::EIP4844{eip4844_error::Serialization{
           ser::error::CouldNotDeserializeG1Point{std::vector<uint8_t>(48, 0)}}},
       "EIP4844(Serialization(CouldNotDeserializeG1Point { bytes: " + repeated_list("0", 48) +
           " }))"},
      // Nested component errors and the extremes of a numeric field.
      {error::Recovery{recovery_error::ReedSolomon{rs::TooManyBlockErasures{U64_MAX, 0}}},
       "Recovery(ReedSolomon(TooManyBlockErasures { num_block_erasures: 18446744073709551615, "
       "max_num_block_erasures_accepted: 0 }))"},
      {error::Verifier{verifier_error::BatchVerificationInputsMustHaveSameLength{3, 3, 2, 3}},
       "Verifier(BatchVerificationInputsMustHaveSameLength { commitment_indices_len: 3, "
       "cell_indices_len: 3, cells_len: 2, proofs_len: 3 })"},
      {error::Verifier{verifier_error::InvalidCommitmentIndex{5, 4}},
       "Verifier(InvalidCommitmentIndex { commitment_index: 5, max_number_of_commitments: 4 })"},
      {error::Recovery{recovery_error::NumCellIndicesNotEqualToNumCells{64, 65}},
       "Recovery(NumCellIndicesNotEqualToNumCells { num_cell_indices: 64, num_cells: 65 })"},
      {error::Recovery{recovery_error::TooManyCellsReceived{129, 128}},
       "Recovery(TooManyCellsReceived { num_cells_received: 129, max_cells_needed: 128 })"},
      {error::Prover{prover_error::RecoveryFailure{recovery_error::CellIndicesNotUnique{}}},
       "Prover(RecoveryFailure(CellIndicesNotUnique))"},
      {error::Serialization{ser::error::G1PointHasInvalidLength{{1, 2}, 2}},
       "Serialization(G1PointHasInvalidLength { bytes: [1, 2], length: 2 })"},
  };
}

// The exact text is compared, so field names, field order and spacing all count.
TEST(ErrorText, RendersEveryVariantPath) {
  for (const auto& c : rendering_cases()) {
    EXPECT_EQ(debug_string(c.error), c.text);
  }
}

// The text travels as a C string and inside a Java exception message.
TEST(ErrorText, IsOneLineOfPlainAscii) {
  // Letters, digits, space and these marks are all that may appear; a newline, a quote, a minus
  // sign or any byte above 127 fails the check.
  const std::string allowed = " _(){}[]:,";
  for (const auto& c : rendering_cases()) {
    for (char ch : debug_string(c.error)) {
      // The cast keeps isalnum defined for bytes above 127, which are negative as a signed char.
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) ||
                  allowed.find(ch) != std::string::npos)
          << "unexpected character in " << c.text;
    }
  }
}

// Equal inner errors under different top-level variants stay distinct values.
TEST(ErrorValue, ComparesByWholePath) {
  const Error from_verifier = error::Verifier{verifier_error::CellIndexOutOfRange{200, 128}};
  const Error same = error::Verifier{verifier_error::CellIndexOutOfRange{200, 128}};
  const Error other_index = error::Verifier{verifier_error::CellIndexOutOfRange{201, 128}};
  // Same inner values as from_verifier, but under Recovery, so it must compare unequal.
  const Error from_recovery = error::Recovery{recovery_error::CellIndexOutOfRange{200, 128}};
  EXPECT_TRUE(from_verifier == same);
  EXPECT_FALSE(from_verifier == other_index);
  EXPECT_FALSE(from_verifier == from_recovery);
}

}  // namespace
