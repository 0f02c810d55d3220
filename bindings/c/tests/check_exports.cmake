# Compares the dynamic symbols libjava_lumora defines with the interface it
# promises: the 16 C names, plus the 12 JNI names when the Java layer is built.
# The names are written out here, not read from the build's export list, so a
# name dropped from or added to that list fails this test.
#   cmake -DLIBRARY=<.so> -DNM=<nm> -DJAVA=<ON|OFF> -P check_exports.cmake

set(c_names
  lumora_das_context_new
  lumora_das_context_free
  lumora_free_error_message
  lumora_constant_bytes_per_cell
  lumora_constant_bytes_per_proof
  lumora_constant_cells_per_ext_blob
  lumora_blob_to_kzg_commitment
  lumora_compute_cells
  lumora_compute_cells_and_kzg_proofs
  lumora_recover_cells_and_proofs
  lumora_verify_cell_kzg_proof_batch
  lumora_compute_kzg_proof
  lumora_compute_blob_kzg_proof
  lumora_verify_kzg_proof
  lumora_verify_blob_kzg_proof
  lumora_verify_blob_kzg_proof_batch)
set(java_names
  Java_zovevuda_cryptography_LibLumora_DASContextNew
  Java_zovevuda_cryptography_LibLumora_DASContextDestroy
  Java_zovevuda_cryptography_LibLumora_computeCellsAndKZGProofs
  Java_zovevuda_cryptography_LibLumora_computeCells
  Java_zovevuda_cryptography_LibLumora_blobToKZGCommitment
  Java_zovevuda_cryptography_LibLumora_verifyCellKZGProofBatch
  Java_zovevuda_cryptography_LibLumora_recoverCellsAndKZGProofs
  Java_zovevuda_cryptography_LibLumora_computeKzgProof
  Java_zovevuda_cryptography_LibLumora_computeBlobKzgProof
  Java_zovevuda_cryptography_LibLumora_verifyKzgProof
  Java_zovevuda_cryptography_LibLumora_verifyBlobKzgProof
  Java_zovevuda_cryptography_LibLumora_verifyBlobKzgProofBatch)

set(expected ${c_names})
if(JAVA)
  list(APPEND expected ${java_names})
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

# Lines are "<address> <type> <name>"; a versioned name carries "@VERSION".
string(REPLACE "\n" ";" lines "${listing}")
set(actual)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^@ ]+)")
    list(APPEND actual "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT actual)
list(REMOVE_DUPLICATES actual)

set(unexpected ${actual})
list(REMOVE_ITEM unexpected ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
list(LENGTH expected expected_count)
if(unexpected OR missing)
  set(report "${LIBRARY} exports differ from the ${expected_count} expected names")
  if(unexpected)
    list(JOIN unexpected "\n  " text)
    string(APPEND report "\nexported but not expected:\n  ${text}")
  endif()
  if(missing)
    list(JOIN missing "\n  " text)
    string(APPEND report "\nexpected but not exported:\n  ${text}")
  endif()
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "${LIBRARY} exports exactly the ${expected_count} expected names")
