/*
 * The nested error types returned by DASContext operations. The top-level Error is a variant of
 * five wrappers (Prover, Verifier, Recovery, Serialization, EIP4844), and each wrapper holds a
 * component variant in `payload`. Every struct carries a `debug_name`, and structs with fields
 * also list them through `debug_fields`; together these give the nested debug text. Defaulted
 * equality compares errors member by member, payloads included, so two errors are equal only when
 * the whole path down to the failing check and every field match.
 */
#pragma once

// The error of every DASContext operation. Each component's error is wrapped
// unchanged, so the debug text names the whole path from the top-level variant
// down to the failing check, e.g. "Recovery(ReedSolomon(TooManyBlockErasures { .. }))".

#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

#include "common/debug_string.hpp"
#include "cryptography/erasure_codes/errors.hpp"
#include "cryptography/kzg_multi_open/fk20/errors.hpp"
#include "cryptography/kzg_single_open/errors.hpp"
#include "serialization/errors.hpp"

namespace lumora::errors {

// Errors of the cell-proof batch verification.
namespace verifier_error {

// Holds the offending index and the bound it broke. Recovery reuses this exact type through an
// alias, so a bad index gives the same fields under Recovery as under Verifier; only the outer
// wrapper differs.
struct CellIndexOutOfRange {
  static constexpr std::string_view debug_name = "CellIndexOutOfRange";
  uint64_t cell_index;
  uint64_t max_number_of_cells;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(cell_index), LUMORA_FIELD(max_number_of_cells));
  }
  bool operator==(const CellIndexOutOfRange&) const = default;
};

// Holds the commitment index that was given and the number of commitments it was checked against.
struct InvalidCommitmentIndex {
  static constexpr std::string_view debug_name = "InvalidCommitmentIndex";
  uint64_t commitment_index;
  uint64_t max_number_of_commitments;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(commitment_index), LUMORA_FIELD(max_number_of_commitments));
  }
  bool operator==(const InvalidCommitmentIndex&) const = default;
};

// Not FK20's type: a failed pairing check is Verifier(FK20(InvalidProof)),
// and sharing the type would let it be stored here without its wrapper.
struct InvalidProof {
  static constexpr std::string_view debug_name = "InvalidProof";
  bool operator==(const InvalidProof&) const = default;
};

// Records four lengths in field order. It is a separate type from the single-open error of the
// same name, which the EIP-4844 batch builds with three lengths (blobs, commitments, proofs).
struct BatchVerificationInputsMustHaveSameLength {
  static constexpr std::string_view debug_name = "BatchVerificationInputsMustHaveSameLength";
  uint64_t commitment_indices_len;
  uint64_t cell_indices_len;
  uint64_t cells_len;
  uint64_t proofs_len;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(commitment_indices_len), LUMORA_FIELD(cell_indices_len),
                      LUMORA_FIELD(cells_len), LUMORA_FIELD(proofs_len));
  }
  bool operator==(const BatchVerificationInputsMustHaveSameLength&) const = default;
};

// The multi-open verifier error is kept unchanged in `payload`, so its own variant names appear in
// the debug text after "FK20(".
struct FK20 {
  static constexpr std::string_view debug_name = "FK20";
  lumora_multi_open::FK20VerifierError payload;
  bool operator==(const FK20&) const = default;
};

using PolynomialHasInvalidLength =
    lumora_erasure_codes::reed_solomon_error::PolynomialHasInvalidLength;

}  // namespace verifier_error

using VerifierError =
    std::variant<verifier_error::CellIndexOutOfRange, verifier_error::InvalidCommitmentIndex,
                 verifier_error::InvalidProof,
                 verifier_error::BatchVerificationInputsMustHaveSameLength, verifier_error::FK20,
                 verifier_error::PolynomialHasInvalidLength>;

// Errors of cell recovery.
namespace recovery_error {

// Recovery fills this with the cell count and 64, which is half of the 128 cells. For example, 63
// cells give {63, 64}.
struct NotEnoughCellsToReconstruct {
  static constexpr std::string_view debug_name = "NotEnoughCellsToReconstruct";
  uint64_t num_cells_received;
  uint64_t min_cells_needed;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(num_cells_received), LUMORA_FIELD(min_cells_needed));
  }
  bool operator==(const NotEnoughCellsToReconstruct&) const = default;
};

// Recovery checks this first, before any index is examined. For example, 3 indices with 2 cells
// give {3, 2}.
struct NumCellIndicesNotEqualToNumCells {
  static constexpr std::string_view debug_name = "NumCellIndicesNotEqualToNumCells";
  uint64_t num_cell_indices;
  uint64_t num_cells;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(num_cell_indices), LUMORA_FIELD(num_cells));
  }
  bool operator==(const NumCellIndicesNotEqualToNumCells&) const = default;
};

// Recovery fills `max_cells_needed` with 128, the full number of cells in the extended blob, not
// with the 64 needed.
struct TooManyCellsReceived {
  static constexpr std::string_view debug_name = "TooManyCellsReceived";
  uint64_t num_cells_received;
  uint64_t max_cells_needed;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(num_cells_received), LUMORA_FIELD(max_cells_needed));
  }
  bool operator==(const TooManyCellsReceived&) const = default;
};

using CellIndexOutOfRange = verifier_error::CellIndexOutOfRange;

// Carries no fields, so it does not say which index was repeated.
struct CellIndicesNotUnique {
  static constexpr std::string_view debug_name = "CellIndicesNotUnique";
  bool operator==(const CellIndicesNotUnique&) const = default;
};

// Holds the Reed-Solomon decoder's own error, returned when decoding fails after every input check
// has passed.
struct ReedSolomon {
  static constexpr std::string_view debug_name = "ReedSolomon";
  lumora_erasure_codes::ReedSolomonError payload;
  bool operator==(const ReedSolomon&) const = default;
};

}  // namespace recovery_error

using RecoveryError =
    std::variant<recovery_error::NotEnoughCellsToReconstruct,
                 recovery_error::NumCellIndicesNotEqualToNumCells,
                 recovery_error::TooManyCellsReceived, recovery_error::CellIndexOutOfRange,
                 recovery_error::CellIndicesNotUnique, recovery_error::ReedSolomon>;

// No operation builds a prover error; it exists for callers that match on the
// full top-level enum.
namespace prover_error {

// Holds a whole RecoveryError, so this error would read Prover(RecoveryFailure(..)).
struct RecoveryFailure {
  static constexpr std::string_view debug_name = "RecoveryFailure";
  RecoveryError payload;
  bool operator==(const RecoveryFailure&) const = default;
};

}  // namespace prover_error

using ProverError = std::variant<prover_error::RecoveryFailure>;

// Every failure of the EIP-4844 operations, decoding failures included.
namespace eip4844_error {

// Decoding failures of the EIP-4844 operations land here. A bad blob therefore reads
// EIP4844(Serialization(..)) from compute_kzg_proof but plain Serialization(..) from
// compute_cells.
struct Serialization {
  static constexpr std::string_view debug_name = "Serialization";
  lumora_serialization::errors::Error payload;
  bool operator==(const Serialization&) const = default;
};

// Holds the single-open verifier error. This covers a wrong proof and the batch length mismatch.
struct Verifier {
  static constexpr std::string_view debug_name = "Verifier";
  lumora_single_open::SingleOpenVerifierError payload;
  bool operator==(const Verifier&) const = default;
};

}  // namespace eip4844_error

using EIP4844Error = std::variant<eip4844_error::Serialization, eip4844_error::Verifier>;

namespace error {

struct Prover {
  static constexpr std::string_view debug_name = "Prover";
  ProverError payload;
  bool operator==(const Prover&) const = default;
};

// Holds cell-proof batch verification errors. A well-formed batch that fails its check reads
// Verifier(FK20(InvalidProof)).
struct Verifier {
  static constexpr std::string_view debug_name = "Verifier";
  VerifierError payload;
  bool operator==(const Verifier&) const = default;
};

struct Recovery {
  static constexpr std::string_view debug_name = "Recovery";
  RecoveryError payload;
  bool operator==(const Recovery&) const = default;
};

// Used for blob decoding in the cell operations and for cell decoding in recovery. The EIP-4844
// operations use their own Serialization wrapper instead.
struct Serialization {
  static constexpr std::string_view debug_name = "Serialization";
  lumora_serialization::errors::Error payload;
  bool operator==(const Serialization&) const = default;
};

struct EIP4844 {
  static constexpr std::string_view debug_name = "EIP4844";
  EIP4844Error payload;
  bool operator==(const EIP4844&) const = default;
};

}  // namespace error

using Error = std::variant<error::Prover, error::Verifier, error::Recovery, error::Serialization,
                           error::EIP4844>;

}  // namespace lumora::errors
