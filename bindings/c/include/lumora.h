#ifndef LUMORA_H
#define LUMORA_H

/* lumora: KZG commitments and proofs over BLS12-381 for EIP-4844 blobs and
 * EIP-7594 cells.
 *
 * Usage:
 *   1. Create one context with lumora_das_context_new. It is immutable: any
 *      number of threads may call operations on it at the same time.
 *   2. Call operations. Each returns a CResult: on success {CResultStatus_Ok,
 *      NULL}; on error {CResultStatus_Err, message}, where the message is a
 *      NUL-terminated string the caller owns and must release with
 *      lumora_free_error_message. On error no output buffer and no verdict
 *      byte is written.
 *   3. Release the context with lumora_das_context_free once no call on it
 *      is running.
 *
 * Buffers:
 *   All inputs and outputs are caller memory of a fixed size, read or written
 *   in place; the library keeps no pointer after a call returns. A list
 *   argument is a count followed by a pointer to that many item pointers (or,
 *   for cell indices, to that many uint64_t values); a count of 0 never reads
 *   its pointer, which may then be NULL. Only the context pointer is checked:
 *   every other pointer must be valid for the size stated, or the behaviour
 *   is undefined.
 *
 * Verdicts:
 *   A verifying function writes 1 to *verified when every proof is valid and
 *   0 when a well-formed proof fails its check; malformed input (a point that
 *   does not decompress or is not in the subgroup, a field element not below
 *   the modulus, an index out of range, lists of different lengths) is an
 *   error, not a verdict.
 *
 * Stops:
 *   Three conditions write one line to standard error and abort the process:
 *   - a NULL context pointer: "context pointer is null";
 *   - a count of 2^60 or more for a list the call copies, which is every
 *     list of item pointers (blobs, commitments, cells, proofs) and the cell
 *     indices of lumora_recover_cells_and_proofs: "capacity overflow", before
 *     the list is read (no such list fits in memory). The cell indices of
 *     lumora_verify_cell_kzg_proof_batch are read in place, not copied: their
 *     count is compared with the others like any count, and a mismatch is an
 *     Err;
 *   - a failed allocation, anywhere in an operation or in
 *     lumora_das_context_new: "memory allocation failed".
 *   No C++ exception ever leaves the library.
 */

#include <stdint.h>
#if !defined(__cplusplus)
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef LUMORA_API
#if defined(_WIN32)
#if defined(LUMORA_BUILD)
#define LUMORA_API __declspec(dllexport)
#else
#define LUMORA_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LUMORA_API __attribute__((visibility("default")))
#else
#define LUMORA_API
#endif
#endif

#if defined(__GNUC__)
#define LUMORA_WARN_UNUSED_RESULT __attribute__((warn_unused_result))
#else
#define LUMORA_WARN_UNUSED_RESULT
#endif

/* Nothing is thrown across this interface. */
#ifdef __cplusplus
#define LUMORA_NOEXCEPT noexcept
#else
#define LUMORA_NOEXCEPT
#endif

/* Sizes in bytes of the items exchanged, and the number of cells of an
 * extended blob. The three lumora_constant_* functions return the same values
 * for hosts that cannot read macros. */
#define LUMORA_BYTES_PER_FIELD_ELEMENT 32
#define LUMORA_BYTES_PER_BLOB 131072
#define LUMORA_BYTES_PER_CELL 2048
#define LUMORA_BYTES_PER_COMMITMENT 48
#define LUMORA_BYTES_PER_PROOF 48
#define LUMORA_CELLS_PER_EXT_BLOB 128

/* Opaque context holding the precomputed state of every operation (about
 * 100 MiB with precomputed tables). */
typedef struct DASContext DASContext;

/* Status of a call: a 32-bit unsigned integer. */
typedef uint32_t CResultStatus;
enum { CResultStatus_Ok = 0, CResultStatus_Err = 1 };

/* Returned by value by every operation.
 *  status:    CResultStatus_Ok or CResultStatus_Err.
 *  error_msg: NULL when status is CResultStatus_Ok. Otherwise a NUL-terminated,
 *             single-line, printable ASCII description of the error, owned by
 *             the caller and released with lumora_free_error_message. It does
 *             not depend on the context and may outlive it.
 */
typedef struct CResult {
  CResultStatus status;
  char *error_msg;
} CResult;

/** Create a context from the trusted setup compiled into the library.
 *
 *  Returns: a pointer to a new, independent context; never NULL. Creation
 *           takes seconds; do it once and share the context between threads.
 *  In:      use_precomp: true builds precomputed fixed-base tables (about
 *                        96 MiB more memory, faster proof computation);
 *                        false computes without them. Results are identical.
 *  A failed allocation aborts the process ("memory allocation failed").
 */
LUMORA_API DASContext *lumora_das_context_new(bool use_precomp) LUMORA_NOEXCEPT;

/** Destroy a context and release all of its memory.
 *
 *  Args:    ctx: a context from lumora_das_context_new, or NULL (no effect).
 *                It must not be used afterwards, nor be destroyed while a call
 *                on it is running.
 */
LUMORA_API void lumora_das_context_free(DASContext *ctx) LUMORA_NOEXCEPT;

/** Release an error message returned in a CResult.
 *
 *  Args:    error_msg: the error_msg of a CResult, or NULL (no effect). Each
 *                      message is released exactly once.
 */
LUMORA_API void lumora_free_error_message(char *error_msg) LUMORA_NOEXCEPT;

/** Returns: the size of a cell in bytes, 2048. */
LUMORA_API uint64_t lumora_constant_bytes_per_cell(void) LUMORA_NOEXCEPT;

/** Returns: the size of a compressed commitment or proof in bytes, 48. */
LUMORA_API uint64_t lumora_constant_bytes_per_proof(void) LUMORA_NOEXCEPT;

/** Returns: the number of cells of an extended blob, 128. */
LUMORA_API uint64_t lumora_constant_cells_per_ext_blob(void) LUMORA_NOEXCEPT;

/** Compute the KZG commitment to a blob.
 *
 *  Returns: Ok, or Err when a 32-byte field element of the blob is not below
 *           the scalar-field modulus.
 *  Args:    ctx:        a context (NULL aborts the process).
 *  In:      blob:       pointer to 131072 bytes: 4096 big-endian field elements.
 *  Out:     commitment: pointer to 48 bytes; the compressed commitment.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult lumora_blob_to_kzg_commitment(
    const DASContext *ctx, const uint8_t *blob, uint8_t *commitment) LUMORA_NOEXCEPT;

/** Extend a blob and cut the extension into its 128 cells.
 *
 *  Returns: Ok, or Err when a field element of the blob is not canonical.
 *  Args:    ctx:   a context (NULL aborts the process).
 *  In:      blob:  pointer to 131072 bytes.
 *  Out:     cells: pointer to an array of exactly 128 pointers, entry i to a
 *                  2048-byte buffer that receives cell i.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult lumora_compute_cells(const DASContext *ctx,
                                                                  const uint8_t *blob,
                                                                  uint8_t **cells) LUMORA_NOEXCEPT;

/** Compute the 128 cells of a blob and the KZG proof of each.
 *
 *  Returns: Ok, or Err when a field element of the blob is not canonical.
 *  Args:    ctx:    a context (NULL aborts the process).
 *  In:      blob:   pointer to 131072 bytes.
 *  Out:     cells:  pointer to an array of exactly 128 pointers, entry i to a
 *                   2048-byte buffer that receives cell i.
 *           proofs: pointer to an array of exactly 128 pointers, entry i to a
 *                   48-byte buffer that receives the proof of cell i.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult lumora_compute_cells_and_kzg_proofs(
    const DASContext *ctx, const uint8_t *blob, uint8_t **cells, uint8_t **proofs) LUMORA_NOEXCEPT;

/** Recover all 128 cells of an extended blob and their proofs from at least
 *  64 of its cells.
 *
 *  Returns: Ok, or Err when the counts differ, fewer than 64 cells are given,
 *           an index is 128 or more or occurs twice, a cell holds a
 *           non-canonical field element, or the cells are not those of one
 *           extended blob.
 *  Args:    ctx:                 a context (NULL aborts the process).
 *  In:      cells_length:        number of cells.
 *           cells:               pointer to cells_length pointers, each to a
 *                                2048-byte cell.
 *           cell_indices_length: number of indices.
 *           cell_indices:        pointer to cell_indices_length indices, the
 *                                i-th the index (0..127) of the i-th cell, in
 *                                any order.
 *  Out:     recovered_cells:     pointer to an array of exactly 128 pointers,
 *                                entry i to a 2048-byte buffer for cell i.
 *           recovered_proofs:    pointer to an array of exactly 128 pointers,
 *                                entry i to a 48-byte buffer for proof i.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult lumora_recover_cells_and_proofs(
    const DASContext *ctx, uint64_t cells_length, const uint8_t *const *cells,
    uint64_t cell_indices_length, const uint64_t *cell_indices, uint8_t **recovered_cells,
    uint8_t **recovered_proofs) LUMORA_NOEXCEPT;

/** Verify a batch of cells against their proofs and the commitments of their
 *  blobs with one pairing check. Entry i of the four lists belongs together.
 *
 *  Returns: Ok with the verdict written, or Err when the four counts differ,
 *           an index is 128 or more, a commitment or proof is not a valid
 *           compressed G1 point, or a cell holds a non-canonical field
 *           element. An empty batch is valid.
 *  Args:    ctx:                 a context (NULL aborts the process).
 *  In:      commitments_length:  number of commitments.
 *           commitments:         pointer to commitments_length pointers, each
 *                                to a 48-byte commitment.
 *           cell_indices_length: number of cell indices.
 *           cell_indices:        pointer to cell_indices_length indices.
 *           cells_length:        number of cells.
 *           cells:               pointer to cells_length pointers, each to a
 *                                2048-byte cell.
 *           proofs_length:       number of proofs.
 *           proofs:              pointer to proofs_length pointers, each to a
 *                                48-byte proof.
 *  Out:     verified:            pointer to one bool: 1 when all proofs are
 *                                valid, 0 when they are not. Untouched on Err.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult lumora_verify_cell_kzg_proof_batch(
    const DASContext *ctx, uint64_t commitments_length, const uint8_t *const *commitments,
    uint64_t cell_indices_length, const uint64_t *cell_indices, uint64_t cells_length,
    const uint8_t *const *cells, uint64_t proofs_length, const uint8_t *const *proofs,
    bool *verified) LUMORA_NOEXCEPT;

/** Compute the KZG proof that the blob's polynomial takes the value y at z.
 *
 *  Returns: Ok, or Err when a field element of the blob or z is not canonical.
 *  Args:    ctx:   a context (NULL aborts the process).
 *  In:      blob:  pointer to 131072 bytes.
 *           z:     pointer to 32 bytes: a big-endian field element.
 *  Out:     proof: pointer to 48 bytes; the compressed proof.
 *           y:     pointer to 32 bytes; the big-endian value at z.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult lumora_compute_kzg_proof(const DASContext *ctx,
                                                                      const uint8_t *blob,
                                                                      const uint8_t *z,
                                                                      uint8_t *proof,
                                                                      uint8_t *y) LUMORA_NOEXCEPT;

/** Compute the blob proof: the KZG proof at the Fiat-Shamir challenge derived
 *  from the blob and its commitment.
 *
 *  Returns: Ok, or Err when a field element of the blob is not canonical or
 *           the commitment is not a valid compressed G1 point.
 *  Args:    ctx:        a context (NULL aborts the process).
 *  In:      blob:       pointer to 131072 bytes.
 *           commitment: pointer to the blob's 48-byte commitment.
 *  Out:     proof:      pointer to 48 bytes; the compressed proof.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult
lumora_compute_blob_kzg_proof(const DASContext *ctx, const uint8_t *blob, const uint8_t *commitment,
                              uint8_t *proof) LUMORA_NOEXCEPT;

/** Verify a KZG proof that the committed polynomial takes the value y at z.
 *
 *  Returns: Ok with the verdict written, or Err when the commitment or proof
 *           is not a valid compressed G1 point or z or y is not canonical.
 *  Args:    ctx:        a context (NULL aborts the process).
 *  In:      commitment: pointer to a 48-byte commitment.
 *           z:          pointer to a 32-byte big-endian field element.
 *           y:          pointer to a 32-byte big-endian field element.
 *           proof:      pointer to a 48-byte proof.
 *  Out:     verified:   pointer to one bool: 1 valid, 0 invalid. Untouched on
 *                       Err.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult
lumora_verify_kzg_proof(const DASContext *ctx, const uint8_t *commitment, const uint8_t *z,
                        const uint8_t *y, const uint8_t *proof, bool *verified) LUMORA_NOEXCEPT;

/** Verify the blob proof of a blob against its commitment.
 *
 *  Returns: Ok with the verdict written, or Err when a field element of the
 *           blob is not canonical or the commitment or proof is not a valid
 *           compressed G1 point.
 *  Args:    ctx:        a context (NULL aborts the process).
 *  In:      blob:       pointer to 131072 bytes.
 *           commitment: pointer to a 48-byte commitment.
 *           proof:      pointer to a 48-byte proof.
 *  Out:     verified:   pointer to one bool: 1 valid, 0 invalid. Untouched on
 *                       Err.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult
lumora_verify_blob_kzg_proof(const DASContext *ctx, const uint8_t *blob, const uint8_t *commitment,
                             const uint8_t *proof, bool *verified) LUMORA_NOEXCEPT;

/** Verify the blob proofs of several blobs with one pairing check. Entry i of
 *  the three lists belongs together.
 *
 *  Returns: Ok with the verdict written, or Err when the three counts differ
 *           or any blob, commitment or proof is malformed. An empty batch is
 *           valid.
 *  Args:    ctx:                a context (NULL aborts the process).
 *  In:      blobs_length:       number of blobs.
 *           blobs:              pointer to blobs_length pointers, each to a
 *                               131072-byte blob.
 *           commitments_length: number of commitments.
 *           commitments:        pointer to commitments_length pointers, each
 *                               to a 48-byte commitment.
 *           proofs_length:      number of proofs.
 *           proofs:             pointer to proofs_length pointers, each to a
 *                               48-byte proof.
 *  Out:     verified:           pointer to one bool: 1 when all proofs are
 *                               valid, 0 when they are not. Untouched on Err.
 */
LUMORA_API LUMORA_WARN_UNUSED_RESULT CResult lumora_verify_blob_kzg_proof_batch(
    const DASContext *ctx, uint64_t blobs_length, const uint8_t *const *blobs,
    uint64_t commitments_length, const uint8_t *const *commitments, uint64_t proofs_length,
    const uint8_t *const *proofs, bool *verified) LUMORA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* LUMORA_H */
