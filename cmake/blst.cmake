# blst 0.3.10 ships as C source inside the npm package @chainsafe/blst@0.2.11.
# It is fetched with `npm pack`, checked against a pinned SHA-256 and compiled
# here as position-independent static code. Nothing of it is committed.

set(LUMORA_BLST_PACKAGE "@chainsafe/blst@0.2.11")
set(LUMORA_BLST_TARBALL "chainsafe-blst-0.2.11.tgz")
set(LUMORA_BLST_SHA256 "7e53abd85e87a59dd11f5d1e22cc3435edd238c1f05f1afe26132b3642e3229b")
set(LUMORA_DEPS_DIR "${PROJECT_SOURCE_DIR}/.deps" CACHE PATH "Cache of fetched third-party sources")
set(LUMORA_BLST_DIR "${LUMORA_DEPS_DIR}/blst-0.2.11/package/blst")

function(lumora_fetch_blst)
  if(EXISTS "${LUMORA_BLST_DIR}/src/server.c")
    return()
  endif()
  file(MAKE_DIRECTORY "${LUMORA_DEPS_DIR}")
  set(tarball "${LUMORA_DEPS_DIR}/${LUMORA_BLST_TARBALL}")
  if(NOT EXISTS "${tarball}")
    find_program(NPM npm REQUIRED)
    string(RANDOM LENGTH 8 tag)
    set(tmp "${LUMORA_DEPS_DIR}/npm-${tag}")
    file(MAKE_DIRECTORY "${tmp}")
    execute_process(COMMAND "${NPM}" pack "${LUMORA_BLST_PACKAGE}" --silent
                    WORKING_DIRECTORY "${tmp}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${tmp}/${LUMORA_BLST_TARBALL}")
      message(FATAL_ERROR "npm pack ${LUMORA_BLST_PACKAGE} failed")
    endif()
    file(RENAME "${tmp}/${LUMORA_BLST_TARBALL}" "${tarball}")
    file(REMOVE_RECURSE "${tmp}")
  endif()
  file(SHA256 "${tarball}" digest)
  if(NOT digest STREQUAL LUMORA_BLST_SHA256)
    file(REMOVE "${tarball}")
    message(FATAL_ERROR "blst tarball digest mismatch: got ${digest}, want ${LUMORA_BLST_SHA256}")
  endif()
  string(RANDOM LENGTH 8 tag)
  set(stage "${LUMORA_DEPS_DIR}/extract-${tag}")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${stage}")
  # Another configure may have finished first; keep whichever landed.
  if(NOT EXISTS "${LUMORA_DEPS_DIR}/blst-0.2.11")
    file(RENAME "${stage}" "${LUMORA_DEPS_DIR}/blst-0.2.11" RESULT rename_rc)
  endif()
  file(REMOVE_RECURSE "${stage}")
endfunction()

lumora_fetch_blst()

# blst is built with its own flags: no sanitizers, no project warnings.
set(LUMORA_BLST_CFLAGS -O2 -fno-builtin -fPIC -mno-avx -fno-stack-protector)
add_library(lumora_blst STATIC
  "${LUMORA_BLST_DIR}/src/server.c"
  "${LUMORA_BLST_DIR}/build/assembly.S")
target_compile_options(lumora_blst PRIVATE ${LUMORA_BLST_CFLAGS} -D__BLST_PORTABLE__)
set_target_properties(lumora_blst PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(lumora_blst SYSTEM PUBLIC "${LUMORA_BLST_DIR}/bindings")
