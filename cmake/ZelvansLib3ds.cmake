# lib3ds, for what writes .3ds files: the demo asset generator and the tests
# that build .3ds fixtures. The engine reads .3ds files with its own bounded
# reader and does not link it, so an engine-only build needs no lib3ds.
include_guard(GLOBAL)

find_library(LIB3DS_LIBRARY NAMES 3ds REQUIRED)
find_path(LIB3DS_INCLUDE_DIR NAMES lib3ds/file.h lib3ds.h)
add_library(zelvans_lib3ds INTERFACE)
target_link_libraries(zelvans_lib3ds INTERFACE ${LIB3DS_LIBRARY})
if(LIB3DS_INCLUDE_DIR)
  target_include_directories(zelvans_lib3ds SYSTEM INTERFACE ${LIB3DS_INCLUDE_DIR})
endif()
