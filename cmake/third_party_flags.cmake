# Included by the libraries' own projects when scripts/fetch-libs builds them
# (CMAKE_PROJECT_INCLUDE): no build folder in their objects, whatever its name
# (a path with a space cannot travel in CFLAGS), and sections apart so that a
# program links only what it calls.
add_compile_options(-ffunction-sections -fdata-sections
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=${SORVANE_LIBRARY_NAME}"
  "-ffile-prefix-map=${CMAKE_BINARY_DIR}=${SORVANE_LIBRARY_NAME}/build")
