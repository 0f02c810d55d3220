# Warning flags for the project's own code. Warnings as errors and the
# stricter set are the project's discipline, turned on by its CI; a user's
# build with another compiler must not fail on a new warning.
#   lumora_warnings(target [C_ONLY])

set(LUMORA_WARNING_FLAGS -Wall -Wextra)
if(LUMORA_STRICT_WARNINGS)
  list(APPEND LUMORA_WARNING_FLAGS -Wshadow -Wformat=2 -Wundef -Wcast-qual)
endif()
if(LUMORA_WERROR)
  list(APPEND LUMORA_WARNING_FLAGS -Werror)
endif()

function(lumora_warnings target)
  target_compile_options(${target} PRIVATE ${LUMORA_WARNING_FLAGS}
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
endfunction()
