# The dispatch test lives beside the rest of the bls12_381 tests but is
# registered here, next to the blst build it checks.
lumora_test(blst_dispatch_test
  SOURCES "${PROJECT_SOURCE_DIR}/cryptography/bls12_381/tests/blst_dispatch_test.cpp"
  DEPS lumora_blst)
if(TARGET blst_dispatch_test)
  if(LUMORA_BLST_DISPATCH_ACTIVE)
    target_compile_definitions(blst_dispatch_test PRIVATE LUMORA_BLST_DISPATCH=1)
  else()
    target_compile_definitions(blst_dispatch_test PRIVATE LUMORA_BLST_DISPATCH=0)
  endif()
endif()
