# libjpeg-turbo and libwebp, built from Debian's source packages by scripts/fetch-libs
# (the versions: third_party/debian-sources.txt) into build/third_party, imported here
# as sorvane::jpeg_turbo and sorvane::webp. Only what names them links them.
if(WIN32)
  set(SORVANE_THIRD_PARTY_TARGET ${CMAKE_SYSTEM_PROCESSOR})
else()
  set(SORVANE_THIRD_PARTY_TARGET native)
endif()
# A no-op when they are built already; a changed pin configures again.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-libs ${SORVANE_THIRD_PARTY_TARGET}
  RESULT_VARIABLE sorvane_fetch_result)
if(NOT sorvane_fetch_result EQUAL 0)
  message(FATAL_ERROR "scripts/fetch-libs ${SORVANE_THIRD_PARTY_TARGET} failed (see above)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/third_party/debian-sources.txt ${CMAKE_SOURCE_DIR}/scripts/fetch-libs)
include(${CMAKE_SOURCE_DIR}/build/third_party/${SORVANE_THIRD_PARTY_TARGET}.cmake)

# The adapters over them, portable: the saver's decoder table (through
# sorvane_win), native tests and fuzzing. Not part of sorvane_core, so native
# tests that do not name them do not link the libraries.
set(SORVANE_CODEC_SOURCES
  ${CMAKE_SOURCE_DIR}/src/pictures/jpeg_turbo_decode.cpp
  ${CMAKE_SOURCE_DIR}/src/pictures/webp_decode.cpp)
list(REMOVE_ITEM SORVANE_PORTABLE_SOURCES ${SORVANE_CODEC_SOURCES})
add_library(sorvane_codecs STATIC ${SORVANE_CODEC_SOURCES})
target_include_directories(sorvane_codecs PUBLIC ${CMAKE_SOURCE_DIR}/src)
# sorvane_core is made after this file; a name is enough here.
target_link_libraries(sorvane_codecs PUBLIC sorvane_core sorvane::jpeg_turbo sorvane::webp)
target_compile_options(sorvane_codecs PRIVATE ${SORVANE_WARNINGS})

# Their tests (tests/unit/<adapter>_test.cpp), benchmarks (bench/<adapter>_bench.cpp)
# and fuzz targets (fuzz/<adapter>_fuzz.cpp)
# come from the generic globs, made after this file: link them once all exist.
function(sorvane_link_codec_users)
  foreach(src IN LISTS SORVANE_CODEC_SOURCES)
    get_filename_component(n ${src} NAME_WE)
    if(TARGET unit_${n}_test)
      target_link_libraries(unit_${n}_test PRIVATE sorvane_codecs)
    endif()
    if(TARGET ${n}_bench)
      target_link_libraries(${n}_bench PRIVATE sorvane_codecs)
      target_include_directories(${n}_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    endif()
    if(TARGET ${n}_fuzz)
      target_link_libraries(${n}_fuzz PRIVATE sorvane_codecs_fuzz)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL sorvane_link_codec_users)

if(SORVANE_FUZZ)
  # With the fuzzer's coverage and the sanitizers, as sorvane_core_fuzz; the
  # libraries themselves stay uninstrumented.
  add_library(sorvane_codecs_fuzz STATIC ${SORVANE_CODEC_SOURCES})
  target_include_directories(sorvane_codecs_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(sorvane_codecs_fuzz PUBLIC sorvane_core_fuzz sorvane::jpeg_turbo sorvane::webp)
  target_compile_options(sorvane_codecs_fuzz PRIVATE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
