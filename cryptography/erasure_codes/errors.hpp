/*
 * Error values of the Reed–Solomon decoder: four plain records, each carrying the numbers behind
 * one failure, gathered into the ReedSolomonError variant that the decoder returns in its error
 * branch. Each record supplies a static debug_name and a debug_fields tuple built with
 * LUMORA_FIELD, which lumora::debug_string renders as "Name { field: value, ... }" in declaration
 * order. The defaulted == lets callers and tests compare a returned error by value.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

#include "common/debug_string.hpp"

namespace lumora_erasure_codes {

namespace reed_solomon_error {

// Carries the offending coefficient count beside the allowed maximum.
struct PolynomialHasTooManyCoefficients {
  static constexpr std::string_view debug_name = "PolynomialHasTooManyCoefficients";
  uint64_t num_coefficients;
  uint64_t max_num_coefficients;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(num_coefficients), LUMORA_FIELD(max_num_coefficients));
  }
  bool operator==(const PolynomialHasTooManyCoefficients&) const = default;
};

// The decoder fills num_coefficients with the full transform length, 8192, and the expected count
// with poly_len, 4096.
struct PolynomialHasInvalidLength {
  static constexpr std::string_view debug_name = "PolynomialHasInvalidLength";
  uint64_t num_coefficients;
  uint64_t expected_num_coefficients;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(num_coefficients), LUMORA_FIELD(expected_num_coefficients));
  }
  bool operator==(const PolynomialHasInvalidLength&) const = default;
};

// num_block_erasures counts list entries, repeats included, against the limit of 64.
struct TooManyBlockErasures {
  static constexpr std::string_view debug_name = "TooManyBlockErasures";
  uint64_t num_block_erasures;
  uint64_t max_num_block_erasures_accepted;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(num_block_erasures),
                      LUMORA_FIELD(max_num_block_erasures_accepted));
  }
  bool operator==(const TooManyBlockErasures&) const = default;
};

// block_size carries the decoder's num_blocks, 128, the bound the index must stay below.
struct InvalidBlockIndex {
  static constexpr std::string_view debug_name = "InvalidBlockIndex";
  uint64_t block_index;
  uint64_t block_size;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(block_index), LUMORA_FIELD(block_size));
  }
  bool operator==(const InvalidBlockIndex&) const = default;
};

}  // namespace reed_solomon_error

using ReedSolomonError =
    std::variant<reed_solomon_error::PolynomialHasTooManyCoefficients,
                 reed_solomon_error::PolynomialHasInvalidLength,
                 reed_solomon_error::TooManyBlockErasures, reed_solomon_error::InvalidBlockIndex>;

}  // namespace lumora_erasure_codes
