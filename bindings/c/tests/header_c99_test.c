/* The public header as a strict C99 translation unit, and a C caller of the
 * calls that need no context. */

#include <stddef.h>
#include <stdio.h>

#include "lumora.h"

int main(void) {
  CResult result = {CResultStatus_Ok, NULL};
  int failures = 0;

  lumora_das_context_free(NULL);
  lumora_free_error_message(result.error_msg);
  if (lumora_constant_bytes_per_cell() != LUMORA_BYTES_PER_CELL) ++failures;
  if (lumora_constant_bytes_per_proof() != LUMORA_BYTES_PER_PROOF) ++failures;
  if (lumora_constant_cells_per_ext_blob() != LUMORA_CELLS_PER_EXT_BLOB) ++failures;
  if (sizeof(CResultStatus) != 4 || offsetof(CResult, status) != 0) ++failures;
  if (failures != 0) fprintf(stderr, "%d constant or layout mismatches\n", failures);
  return failures == 0 ? 0 : 1;
}
