# Warning flags for the project's own code. Warnings as errors and the
# stricter set are the project's discipline, turned on by its CI; a user's
# build with another compiler must not fail on a new warning.
#   LUMORA_WARNING_FLAGS       C and C++
#   LUMORA_CXX_WARNING_FLAGS   C++ only
#   lumora_warnings(target)    both, on the target's sources

set(LUMORA_WARNING_FLAGS -Wall -Wextra)
set(LUMORA_CXX_WARNING_FLAGS -Wno-missing-field-initializers)
if(LUMORA_STRICT_WARNINGS)
  list(APPEND LUMORA_WARNING_FLAGS -Wshadow -Wformat=2 -Wundef -Wcast-qual)
  list(APPEND LUMORA_CXX_WARNING_FLAGS -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
  if(CMAKE_C_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND LUMORA_WARNING_FLAGS -Wduplicated-cond -Wduplicated-branches -Wlogical-op)
  endif()
endif()
if(LUMORA_WERROR)
  list(APPEND LUMORA_WARNING_FLAGS -Werror)
endif()

function(lumora_warnings target)
  target_compile_options(${target} PRIVATE ${LUMORA_WARNING_FLAGS})
  foreach(flag IN LISTS LUMORA_CXX_WARNING_FLAGS)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${flag}>)
  endforeach()
endfunction()
