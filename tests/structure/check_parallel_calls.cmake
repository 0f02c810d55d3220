# The library's own code starts parallel work only through
# cryptography/bls12_381/parallelism.hpp, whose loops run in isolated task
# group contexts; a direct oneTBB call would bring back loops that a failing
# sibling cuts short without an exception.
#   cmake -DSOURCE_DIR= -P check_parallel_calls.cmake

set(components common cryptography serialization trusted_setup eip4844 eip7594 bindings keyquill)
set(found)
foreach(component IN LISTS components)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${component}/*.cpp" "${SOURCE_DIR}/${component}/*.hpp"
       "${SOURCE_DIR}/${component}/*.ipp")
  foreach(source IN LISTS sources)
    if(source MATCHES "/tests/" OR source MATCHES "/parallelism\\.hpp$")
      continue()
    endif()
    file(STRINGS "${source}" lines REGEX "tbb::(parallel_[a-z_]+|task_group)[ (<]")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH path "${SOURCE_DIR}" "${source}")
      list(APPEND found "${path}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "direct oneTBB parallel calls; use lumora_bls12_381::parallel_for or "
                      "parallel_invoke:\n  ${text}")
endif()
message(STATUS "every parallel loop of the library goes through parallelism.hpp")
