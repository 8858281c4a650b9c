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

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The C entry points are __stdcall and so exported as Name@N; hosts look
  # them up by their plain names, which this alias adds to every DLL.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,--add-stdcall-alias>)
endif()

# Zelvans.dll and ZelvanerGL.dll, the names hosts load, not libZelvans.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
