# Builds the three layer probes of tests/CMakeLists.txt in the build tree: the
# include that follows the component order compiles, the two that break it
# fail because the header is not found (and for no other reason).
#   cmake -DBUILD_DIR= -P check_layers.cmake

function(build_probe target result_var output_var)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

build_probe(lumora_layer_probe_downward rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "an include down the component order failed to build:\n${out}")
endif()

foreach(probe upward:eip4844/verifier.hpp sideways:cryptography/kzg_multi_open/commit_key.hpp)
  string(REPLACE ":" ";" probe "${probe}")
  list(GET probe 0 name)
  list(GET probe 1 header)
  build_probe(lumora_layer_probe_${name} rc out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the ${name} include of ${header} built: the layers are not held")
  endif()
  string(FIND "${out}" "${header}: No such file" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the ${name} probe failed for another reason than a missing ${header}:\n${out}")
  endif()
endforeach()
message(STATUS "an include past the component order fails to build; one down it builds")
