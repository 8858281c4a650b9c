# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (i686-w64-mingw32).
# The posix-thread compilers are used because GoogleTest needs std::thread
# and std::mutex, which the win32-thread variants lack.
#
# Extra folders to search for cross-built dependencies (GoogleTest, lib3ds)
# can be given as ZELVANS_WINDOWS_PREFIX; they are searched before the
# compiler's own sysroot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(_zelvans_triple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${_zelvans_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zelvans_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_zelvans_triple}-windres)
set(CMAKE_AR ${_zelvans_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_zelvans_triple}-gcc-ranlib-posix CACHE FILEPATH "")
# Float arithmetic in SSE registers, rounded to float or double at every step
# as on x86-64: the x87 unit's wider registers would give matches other bits
# than the 64-bit build's.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELVANS_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${ZELVANS_WINDOWS_PREFIX} /usr/${_zelvans_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
