# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (x86_64-w64-mingw32).
# The posix-thread compilers are used because GoogleTest needs std::thread
# and std::mutex, which the win32-thread variants lack.
#
# Extra folders to search for cross-built dependencies (GoogleTest, lib3ds)
# can be given as ZELVANS_WINDOWS_PREFIX; they are searched before the
# compiler's own sysroot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_zelvans_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_zelvans_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zelvans_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_zelvans_triple}-windres)
set(CMAKE_AR ${_zelvans_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_zelvans_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELVANS_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${ZELVANS_WINDOWS_PREFIX} /usr/${_zelvans_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# 64-bit Windows programs run here under Debian's wine64 (there is no 32-bit
# execution on these machines). ctest and add_test prefix every Windows
# program with this; WINEPREFIX comes from the environment of the run.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEDEBUG=-all /usr/lib/wine/wine64)
endif()
