# Cross-builds 64-bit Windows programs on Debian with MinGW-w64, and runs them
# under Wine when ctest (or test discovery) starts one.
#
#   cmake -S . -B build-windows/build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# ORRINDALE_WINDOWS_DEPS names a prefix holding the libraries built for Windows
# (libxlsxwriter, GoogleTest); scripts/build-windows.sh builds them there.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(orrindale_mingw x86_64-w64-mingw32)
# The posix thread model: the win32 one has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${orrindale_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${orrindale_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${orrindale_mingw}-windres)

set(ORRINDALE_WINDOWS_DEPS "" CACHE PATH "Prefix of the libraries built for Windows")
# The compiler checks read this file again, in the same process, without our
# cache: they get the prefix passed on, or they would undo what follows.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORRINDALE_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${orrindale_mingw})
set(orrindale_pkgconfig /usr/${orrindale_mingw}/lib/pkgconfig)
if(ORRINDALE_WINDOWS_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${ORRINDALE_WINDOWS_DEPS}")
    set(orrindale_pkgconfig "${ORRINDALE_WINDOWS_DEPS}/lib/pkgconfig:${orrindale_pkgconfig}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libraries only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${orrindale_pkgconfig}")
set(ENV{PKG_CONFIG_PATH} "")

# The compiler's own runtime linked in, and static archives only (zlib ships
# an import library beside its .a): the .exe then needs no DLL that Windows
# itself doesn't have. CMake's Windows platform file puts ".dll.a" first after
# this file is read, so the suffixes are set again once project() is done.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_PROJECT_INCLUDE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static-libraries.cmake")

# ctest and gtest_discover_tests start the test programs through Wine.
find_program(ORRINDALE_WINE NAMES wine64 wine)
if(ORRINDALE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${ORRINDALE_WINE}")
endif()
