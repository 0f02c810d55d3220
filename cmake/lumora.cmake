# Shared settings for the project's own targets.
#
# Includes name a header by its path from the top of the tree
# ("cryptography/polynomial/fft.hpp"), but no target sees the whole tree.
# Each component gets an include view: a directory in the build tree holding
# one link, at the component's own path, to the component's sources. A target
# sees the views of the components it links, and nothing else, so an include
# that reaches up or sideways past the component order fails to build.

# lumora_include_view(target [PRIVATE] [DIRECTORY dir...]): adds each dir
# (default: the current source directory) to the target's view, which a
# library passes on to what links it unless PRIVATE.
function(lumora_include_view target)
  cmake_parse_arguments(ARG "PRIVATE" "" "DIRECTORY" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set(view "${PROJECT_BINARY_DIR}/include_views/${target}")
  foreach(dir IN LISTS ARG_DIRECTORY)
    file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}" "${dir}")
    get_filename_component(parent "${view}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT IS_SYMLINK "${view}/${path}")
      file(CREATE_LINK "${dir}" "${view}/${path}" SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(ARG_PRIVATE OR NOT type MATCHES "LIBRARY$")
    target_include_directories(${target} PRIVATE "${view}")
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${view}")
  else()
    target_include_directories(${target} PUBLIC "${view}")
  endif()
endfunction()

function(lumora_target_defaults target)
  lumora_warnings(${target})
endfunction()

# lumora_library(name SOURCES ... DEPS ...): one static library per component.
function(lumora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  lumora_target_defaults(${name})
  lumora_include_view(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# lumora_test(name SOURCES ... DEPS ...): a GoogleTest executable registered
# with CTest. It sees the components it links and its own directory's tests.
function(lumora_test name)
  if(NOT LUMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  lumora_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LUMORA_VECTORS_DIR=${LUMORA_VECTORS_DIR}")
endfunction()
