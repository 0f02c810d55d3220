/* lumora demo: the life of one blob through the C interface.
 *
 * Creates a context, makes a random blob, commits to it, computes its 128
 * cells and their proofs, verifies all cells in one batch, drops a random
 * half of them and recovers them, then computes and verifies the blob proof.
 * Each step prints its wall time; the exit status is non-zero if any step
 * fails. Usage: lumora_demo [seed]
 */

#include <inttypes.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "lumora.h"

/* Short name for the 128 cells of an extended blob, which sizes every array below. */
#define CELLS LUMORA_CELLS_PER_EXT_BLOB

/* Wall-clock milliseconds with a fraction; only the difference between two calls is printed, so
   the epoch does not matter. */
static double now_ms(void) {
  struct timespec ts;
  timespec_get(&ts, TIME_UTC);
  return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

/* splitmix64: a small, seedable generator; the demo needs no secrecy. */
static uint64_t next_random(uint64_t *state) {
  /* Each call moves the state by a fixed step and scrambles it, so one seed always replays the
     same blob and the same shuffle. */
  uint64_t z = (*state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

/* Exits the process when allocation fails, so no caller checks for NULL. */
static void *checked_malloc(size_t size) {
  void *p = malloc(size);
  if (p == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  return p;
}

static void print_step(const char *step, double start, const char *note) {
  /* The note, such as a hex prefix or a verdict, is set off by two spaces only when it is not
     empty. */
  printf("  %-36s %9.1f ms%s%s\n", step, now_ms() - start, *note ? "  " : "", note);
}

/* Reports a failed call and releases its message; true when the call succeeded. */
static bool succeeded(const char *step, CResult result) {
  /* On failure the message belongs to the library and is freed here, so it must not be read after
     this returns. */
  if (result.status == CResultStatus_Ok) return true;
  fprintf(stderr, "%s failed: %s\n", step, result.error_msg);
  lumora_free_error_message(result.error_msg);
  return false;
}

/* Writes the first 8 bytes as 16 lowercase hex digits, then "..", then the terminator copied by
   the 3-byte memcpy, 19 chars in all; bytes 0xab 0x01 start the text with "ab01". */
static void hex_prefix(const uint8_t *bytes, char out[19]) {
  static const char DIGITS[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = DIGITS[bytes[i] >> 4];
    out[2 * i + 1] = DIGITS[bytes[i] & 15];
  }
  memcpy(out + 16, "..", 3);
}

int main(int argc, char **argv) {
  /* strtoull with base 0 takes decimal, 0x-prefixed hex or 0-prefixed octal; without an argument
     the seed comes from the clock. */
  uint64_t seed = argc > 1 ? strtoull(argv[1], NULL, 0) : (uint64_t)now_ms() * 1000003u;
  uint64_t state = seed;
  /* Stays a failure until every step has passed, so each goto done exits non-zero. */
  int status = EXIT_FAILURE;
  char hex[19];
  double start;

  /* One contiguous buffer per kind, so the originals and the recovered copies compare with a
     single memcmp each. */
  uint8_t *blob = checked_malloc(LUMORA_BYTES_PER_BLOB);
  uint8_t *cell_data = checked_malloc((size_t)CELLS * LUMORA_BYTES_PER_CELL);
  uint8_t *proof_data = checked_malloc((size_t)CELLS * LUMORA_BYTES_PER_PROOF);
  uint8_t *recovered_cell_data = checked_malloc((size_t)CELLS * LUMORA_BYTES_PER_CELL);
  uint8_t *recovered_proof_data = checked_malloc((size_t)CELLS * LUMORA_BYTES_PER_PROOF);
  uint8_t *cells[CELLS], *proofs[CELLS], *recovered_cells[CELLS], *recovered_proofs[CELLS];
  const uint8_t *cell_list[CELLS], *commitment_list[CELLS], *proof_list[CELLS];
  const uint8_t *kept_cells[CELLS / 2];
  uint64_t indices[CELLS], kept_indices[CELLS / 2];
  uint8_t commitment[LUMORA_BYTES_PER_COMMITMENT], blob_proof[LUMORA_BYTES_PER_PROOF];
  bool valid = false;

  /* The pointer arrays the C interface takes, each aimed at its slot in a contiguous buffer. */
  for (size_t i = 0; i < CELLS; ++i) {
    cells[i] = cell_data + i * LUMORA_BYTES_PER_CELL;
    proofs[i] = proof_data + i * LUMORA_BYTES_PER_PROOF;
    recovered_cells[i] = recovered_cell_data + i * LUMORA_BYTES_PER_CELL;
    recovered_proofs[i] = recovered_proof_data + i * LUMORA_BYTES_PER_PROOF;
  }

  printf("lumora demo, seed %" PRIu64 "\n", seed);

  start = now_ms();
  DASContext *ctx = lumora_das_context_new(true);
  print_step("create context (precomputed tables)", start, "");

  /* Clearing the top byte of each big-endian element keeps it below the modulus. */
  start = now_ms();
  /* Each 8-byte random word is copied in host byte order. */
  for (size_t i = 0; i < LUMORA_BYTES_PER_BLOB; i += 8) {
    const uint64_t word = next_random(&state);
    memcpy(blob + i, &word, 8);
  }
  for (size_t i = 0; i < LUMORA_BYTES_PER_BLOB; i += LUMORA_BYTES_PER_FIELD_ELEMENT) blob[i] = 0;
  print_step("random blob (4096 field elements)", start, "");

  start = now_ms();
  /* A failing call is reported by succeeded and jumps to the shared cleanup. */
  if (!succeeded("commitment", lumora_blob_to_kzg_commitment(ctx, blob, commitment))) goto done;
  hex_prefix(commitment, hex);
  print_step("commitment", start, hex);

  start = now_ms();
  if (!succeeded("cells and proofs",
                 lumora_compute_cells_and_kzg_proofs(ctx, blob, cells, proofs))) {
    goto done;
  }
  print_step("128 cells and their proofs", start, "");

  start = now_ms();
  /* Every cell is listed with the same commitment and its own index, 0 to 127 in order. */
  for (size_t i = 0; i < CELLS; ++i) {
    indices[i] = i;
    cell_list[i] = cells[i];
    commitment_list[i] = commitment;
    proof_list[i] = proofs[i];
  }
  if (!succeeded("cell batch verification",
                 lumora_verify_cell_kzg_proof_batch(ctx, CELLS, commitment_list, CELLS, indices,
                                                    CELLS, cell_list, CELLS, proof_list, &valid))) {
    goto done;
  }
  print_step("verify 128 cells in one batch", start, valid ? "valid" : "INVALID");
  /* A call that succeeds with a false verdict still fails the demo. */
  if (!valid) goto done;

  /* A random half survives: the first 64 of a shuffled index list. */
  for (size_t i = CELLS - 1; i > 0; --i) {
    /* Fisher-Yates shuffle with j in 0..i, so any index can land in the kept first half; it reuses
       indices, which the batch above no longer needs. */
    const size_t j = (size_t)(next_random(&state) % (i + 1));
    const uint64_t t = indices[i];
    indices[i] = indices[j];
    indices[j] = t;
  }
  for (size_t i = 0; i < CELLS / 2; ++i) {
    kept_indices[i] = indices[i];
    /* The kept cells point into the original cell buffer; recovery is given the separate recovered
       buffers as its outputs. */
    kept_cells[i] = cells[indices[i]];
  }
  start = now_ms();
  if (!succeeded("recovery", lumora_recover_cells_and_proofs(ctx, CELLS / 2, kept_cells, CELLS / 2,
                                                             kept_indices, recovered_cells,
                                                             recovered_proofs))) {
    goto done;
  }
  /* Compares all 128 cells and proofs, the 64 handed in as well as the 64 rebuilt. */
  const bool identical =
      memcmp(recovered_cell_data, cell_data, (size_t)CELLS * LUMORA_BYTES_PER_CELL) == 0 &&
      memcmp(recovered_proof_data, proof_data, (size_t)CELLS * LUMORA_BYTES_PER_PROOF) == 0;
  print_step("recover all cells from a random 64", start,
             identical ? "identical cells and proofs" : "MISMATCH");
  if (!identical) goto done;

  start = now_ms();
  if (!succeeded("blob proof", lumora_compute_blob_kzg_proof(ctx, blob, commitment, blob_proof))) {
    goto done;
  }
  hex_prefix(blob_proof, hex);
  print_step("blob proof", start, hex);

  start = now_ms();
  /* Reset so a true left over from the cell batch cannot pass for this verdict. */
  valid = false;
  if (!succeeded("blob proof verification",
                 lumora_verify_blob_kzg_proof(ctx, blob, commitment, blob_proof, &valid))) {
    goto done;
  }
  print_step("verify blob proof", start, valid ? "valid" : "INVALID");
  if (!valid) goto done;

  printf("all steps succeeded\n");
  status = EXIT_SUCCESS;

/* Reached by every exit after the allocations, success or failure, and releases the context and
   all five buffers. */
done:
  lumora_das_context_free(ctx);
  free(recovered_proof_data);
  free(recovered_cell_data);
  free(proof_data);
  free(cell_data);
  free(blob);
  return status;
}
