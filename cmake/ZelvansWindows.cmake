# Settings for Windows builds (mingw-w64 cross builds from Linux, see
# cmake/toolchains/ and scripts/windows-build.sh). Nothing here applies
# elsewhere.
if(NOT WIN32)
  return()
endif()

if(MINGW)
  # The runtime (libgcc, libstdc++, winpthread) goes into every DLL and
  # program, so they run on a bare Windows or under Wine without the
  # compiler's DLLs beside them.
  add_link_options(-static)
endif()

# Test programs are listed when ctest runs, not while building: the 32-bit
# ones cannot run here at all, the 64-bit ones only under Wine.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# Zelvans.dll and ZelvanerGL.dll, the names hosts load, not libZelvans.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# Programs and DLLs side by side: Windows finds a program's DLLs beside it,
# so the test programs find Zelvans.dll and ZelvanerGL.dll there.
if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
if(NOT CMAKE_LIBRARY_OUTPUT_DIRECTORY)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
