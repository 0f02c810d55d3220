# Compares the dynamic symbols a shared library defines with the expected list.
#   cmake -DLIBRARY=<.so> -DNM=<nm> -DEXPECTED=<list file> -P check_exports.cmake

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

file(STRINGS "${EXPECTED}" expected REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
list(SORT actual)
list(REMOVE_DUPLICATES actual)
list(SORT expected)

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
