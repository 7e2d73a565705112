# Included by the libraries' own projects when scripts/fetch-libs builds them
# (CMAKE_PROJECT_INCLUDE), for their C sources (not the assembler's): no build
# folder in their objects, whatever its name (a path with a space cannot travel
# in CFLAGS), and sections apart so that a program links only what it calls.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C>:-ffunction-sections;-fdata-sections>"
  "$<$<COMPILE_LANGUAGE:C>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=${SORVANE_LIBRARY_NAME}>"
  "$<$<COMPILE_LANGUAGE:C>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=${SORVANE_LIBRARY_NAME}/build>")
