# ENet, the UDP layer under the netplay session's network transport. Debian's
# libenet-dev on Linux; the Windows cross build compiles Debian's source of it
# (scripts/windows-build.sh) into ZELVANS_WINDOWS_PREFIX.
include_guard(GLOBAL)

find_path(ENET_INCLUDE_DIR NAMES enet/enet.h REQUIRED)
find_library(ENET_LIBRARY NAMES enet REQUIRED)
add_library(zelvans_enet INTERFACE)
target_include_directories(zelvans_enet SYSTEM INTERFACE ${ENET_INCLUDE_DIR})
target_link_libraries(zelvans_enet INTERFACE ${ENET_LIBRARY})
if(WIN32)
  target_link_libraries(zelvans_enet INTERFACE ws2_32 winmm)
endif()
