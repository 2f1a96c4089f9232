# Language level, warnings and sanitizers, carried by one INTERFACE target that
# every Orrindale target links PRIVATE.

add_library(orrindale_options INTERFACE)
target_compile_features(orrindale_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

# GCC on Debian and MinGW-w64 for Windows build the programs, clang the
# fuzzers: all take the same options.
target_compile_options(orrindale_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast)
if(ORRINDALE_WARNINGS_AS_ERRORS)
    target_compile_options(orrindale_options INTERFACE -Werror)
endif()
# GCC 12 sees overlapping copies inside std::string's own inlined replace
# and insert when optimising, where there are none (GCC bug 105329): an
# optimised build with warnings as errors would fail on correct code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(orrindale_options INTERFACE -Wno-restrict)
endif()

if(ORRINDALE_SANITIZE)
    target_compile_options(orrindale_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(orrindale_options INTERFACE -fsanitize=address,undefined)
endif()
