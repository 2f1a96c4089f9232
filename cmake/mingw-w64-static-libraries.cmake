# Read at the end of project() in a MinGW-w64 cross-build (see
# mingw-w64-x86_64.cmake): find_library takes static archives only.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
