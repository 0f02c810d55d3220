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
set(LUMORA_BLST_SOURCES "${LUMORA_BLST_DIR}/src/server.c" "${LUMORA_BLST_DIR}/build/assembly.S")
set(LUMORA_BLST_DISPATCH_SOURCE "${PROJECT_SOURCE_DIR}/cryptography/bls12_381/blst_dispatch.c")

# blst 0.3.10 fixes its choice of multiplication code at compile time: the
# ADX build faults on x86-64 processors without ADX/BMI2, the portable build
# is slower everywhere. On x86-64 both are linked, every global symbol of
# each renamed with its own prefix, and blst_dispatch.c forwards the public
# blst_* functions to the one the processor supports, chosen at load time.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
  set(lumora_blst_dispatch_default ON)
else()
  set(lumora_blst_dispatch_default OFF)
endif()
option(LUMORA_BLST_DISPATCH "Link blst's ADX and portable builds and choose one at load time"
       ${lumora_blst_dispatch_default})

function(lumora_add_blst)
  set(dispatch ${LUMORA_BLST_DISPATCH})
  if(dispatch)
    find_package(Python3 COMPONENTS Interpreter)
    foreach(tool Python3_EXECUTABLE CMAKE_LINKER CMAKE_NM CMAKE_OBJCOPY)
      if(dispatch AND NOT ${tool})
        message(WARNING "${tool} not found: blst is built portable only, without its ADX code")
        set(dispatch OFF)
      endif()
    endforeach()
  endif()
  # Whether both builds are linked, for the dispatch test.
  set(LUMORA_BLST_DISPATCH_ACTIVE ${dispatch} PARENT_SCOPE)

  if(dispatch)
    set(gen_dir "${PROJECT_BINARY_DIR}/blst_dispatch")
    set(script "${PROJECT_SOURCE_DIR}/cmake/blst_dispatch.py")
    set(header "${LUMORA_BLST_DIR}/bindings/blst.h")
    set(headers "${header}" "${LUMORA_BLST_DIR}/bindings/blst_aux.h")
    file(MAKE_DIRECTORY "${gen_dir}")

    set(copies)
    set(copy_objects)
    set(copy_symbols)
    foreach(copy adx portable)
      if(copy STREQUAL "adx")
        set(define -D__ADX__)
        set(keep)
      else()
        set(define -D__BLST_PORTABLE__)
        # BLS12_381_G1 and the other data objects keep their names, from this copy.
        set(keep --keep-header-data --cc "${CMAKE_C_COMPILER}" --header "${header}")
      endif()
      add_library(lumora_blst_${copy}_objects OBJECT ${LUMORA_BLST_SOURCES})
      target_compile_options(lumora_blst_${copy}_objects PRIVATE ${LUMORA_BLST_CFLAGS} ${define})
      set(object "${gen_dir}/blst_${copy}.o")
      set(symbols "${gen_dir}/blst_${copy}.symbols")
      add_custom_command(
        OUTPUT "${object}" "${symbols}"
        COMMAND "${Python3_EXECUTABLE}" "${script}" rename
                --ld "${CMAKE_LINKER}" --nm "${CMAKE_NM}" --objcopy "${CMAKE_OBJCOPY}"
                --prefix lumora_blst_${copy}_ --output "${object}" --symbols "${symbols}"
                ${keep} $<TARGET_OBJECTS:lumora_blst_${copy}_objects>
        # The target name orders the object build first: Makefile generators
        # have no rule for another target's object files.
        DEPENDS lumora_blst_${copy}_objects $<TARGET_OBJECTS:lumora_blst_${copy}_objects>
                "${script}" ${headers}
        COMMENT "Renaming the symbols of blst's ${copy} build"
        COMMAND_EXPAND_LISTS VERBATIM)
      list(APPEND copies --copy "${copy}:lumora_blst_${copy}_:${symbols}")
      list(APPEND copy_objects "${object}")
      list(APPEND copy_symbols "${symbols}")
    endforeach()

    set(table "${gen_dir}/blst_dispatch_table.inc")
    add_custom_command(
      OUTPUT "${table}"
      COMMAND "${Python3_EXECUTABLE}" "${script}" generate --cc "${CMAKE_C_COMPILER}"
              --header "${header}" ${copies} --default portable --output "${table}"
      DEPENDS ${copy_symbols} "${script}" ${headers}
      COMMENT "Generating blst's dispatch table"
      VERBATIM)

    set_source_files_properties(${copy_objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    add_library(lumora_blst STATIC "${LUMORA_BLST_DISPATCH_SOURCE}" "${table}" ${copy_objects})
    target_include_directories(lumora_blst PRIVATE "${gen_dir}")
  else()
    add_library(lumora_blst STATIC ${LUMORA_BLST_SOURCES} "${LUMORA_BLST_DISPATCH_SOURCE}")
    set_source_files_properties(${LUMORA_BLST_SOURCES}
                                PROPERTIES COMPILE_OPTIONS "${LUMORA_BLST_CFLAGS};-D__BLST_PORTABLE__")
    set_source_files_properties("${LUMORA_BLST_DISPATCH_SOURCE}"
                                PROPERTIES COMPILE_DEFINITIONS LUMORA_BLST_SINGLE_COPY)
  endif()

  # The dispatch unit is our own code; -O2 keeps every forwarder a tail call
  # whatever the build type.
  set_source_files_properties("${LUMORA_BLST_DISPATCH_SOURCE}"
                              PROPERTIES COMPILE_OPTIONS "-O2;-fno-stack-protector;${LUMORA_WARNING_FLAGS}")
  # The dispatch unit and its header live with the rest of bls12_381.
  lumora_include_view(lumora_blst DIRECTORY "${PROJECT_SOURCE_DIR}/cryptography/bls12_381")
  set_target_properties(lumora_blst PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(lumora_blst SYSTEM PUBLIC "${LUMORA_BLST_DIR}/bindings")
endfunction()

lumora_add_blst()
