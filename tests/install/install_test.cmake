# Installs the build into a fresh prefix and uses the installed tree as a
# client would: demo.c compiled with the flags `pkg-config --cflags --libs
# lumora` gives, the same program and a libkeyquill check built by a CMake
# project through find_package(lumora), and, when the Java layer is built,
# System.loadLibrary("java_lumora") from a JVM.
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DC_COMPILER= -DGENERATOR=
#         -DVERSION= [-DJAVA= -DJAVAC= -DHOST_JAR=] -P install_test.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

# Exactly the shipped files: nothing of blst, no static archive, no test.
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
list(FILTER installed EXCLUDE REGEX "^lib/cmake/lumora/lumora-targets-[a-z]+\\.cmake$")
list(SORT installed)
set(expected
  include/keyquill.h
  include/lumora.h
  lib/cmake/lumora/lumora-config-version.cmake
  lib/cmake/lumora/lumora-config.cmake
  lib/cmake/lumora/lumora-targets.cmake
  lib/libjava_lumora.so
  lib/libkeyquill.so
  lib/pkgconfig/lumora.pc)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files differ:\n  got ${installed}\n  want ${expected}")
endif()

# pkg-config alone gives what a C program needs to compile and link.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(pc_env "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig")
run(${pc_env} "${PKG_CONFIG}" --modversion lumora)
string(STRIP "${run_output}" modversion)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config reports version ${modversion}, want ${VERSION}")
endif()
run(${pc_env} "${PKG_CONFIG}" --cflags --libs lumora)
separate_arguments(flags UNIX_COMMAND "${run_output}")
run("${C_COMPILER}" "${SOURCE_DIR}/examples/demo.c" ${flags} -o "${WORK_DIR}/demo_pkgconfig")
# A prefix outside the loader's directories is found through LD_LIBRARY_PATH.
run("${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${prefix}/lib" "${WORK_DIR}/demo_pkgconfig" 1)
message(STATUS "pkg-config: demo built and ran")

# find_package gives the imported targets; the build records their directory
# in the programs' run path.
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/install/consumer" -B "${WORK_DIR}/consumer"
    -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DLUMORA_EXPECTED_VERSION=${VERSION}" "-DDEMO_SOURCE=${SOURCE_DIR}/examples/demo.c" "-DLUMORA_SOURCE_DIR=${SOURCE_DIR}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/consumer")
run("${WORK_DIR}/consumer/demo" 1)
run("${WORK_DIR}/consumer/keyquill_check")
message(STATUS "find_package: demo and keyquill check built and ran")

if(JAVA)
  # Compiled, not run as a source file: the library binds to the class loader
  # of the class that loads it, which must be the one of LibLumora.
  run("${JAVAC}" -d "${WORK_DIR}/java" -cp "${HOST_JAR}" "${SOURCE_DIR}/tests/install/LoadInstalled.java")
  run("${JAVA}" "-Djava.library.path=${prefix}/lib" -cp "${HOST_JAR}:${WORK_DIR}/java" LoadInstalled)
  message(STATUS "${run_output}")
endif()
