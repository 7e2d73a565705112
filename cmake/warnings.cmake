# The warnings every target of ours is built with. A warning fails the build
# (SORVANE_WERROR, on in every tree); code that is not ours (GoogleTest) keeps
# its own flags, so a newer compiler's word on it never stops our build.
option(SORVANE_WERROR "Fail the build on a compiler warning in our own code" ON)
set(SORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(SORVANE_WERROR)
  list(APPEND SORVANE_WARNINGS -Werror)
endif()

# Not for the resource compiler, which takes no such flags.
function(sorvane_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${SORVANE_WARNINGS}>")
  endforeach()
endfunction()

# Tests, benchmarks and tools build their messages as "text" + std::string and
# assign short literals to strings: GCC 12 takes both for overlapping copies
# (-Wrestrict, its known false positives, GCC bugs 105329 and 105651). The
# program's own code is held to the warning.
set(SORVANE_NO_FALSE_RESTRICT)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(SORVANE_NO_FALSE_RESTRICT -Wno-restrict)
endif()
set(SORVANE_TEST_WARNINGS ${SORVANE_WARNINGS} ${SORVANE_NO_FALSE_RESTRICT})

function(sorvane_test_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${SORVANE_TEST_WARNINGS}>")
  endforeach()
endfunction()
