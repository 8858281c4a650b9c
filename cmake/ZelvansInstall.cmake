# Install rules and the package a host project finds with
# find_package(Zelvans): the engine as Zelvans::Zelvans, the renderer plug-in
# as the module target Zelvans::ZelvanerGL (its file is what a host loads at
# run time; ZELVANS_RENDERER_PLUGIN holds its path), plus a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZELVANS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zelvans)
set(ZELVANS_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/zelvans)

install(TARGETS Zelvans EXPORT ZelvansTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine/include/zelvans
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(TARGET ZelvanerGL)
  install(TARGETS ZelvanerGL EXPORT ZelvansTargets
    LIBRARY DESTINATION ${ZELVANS_PLUGIN_DIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EXISTS ${PROJECT_SOURCE_DIR}/renderer_gl/include/zelvaner)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/renderer_gl/include/zelvaner
      DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
endif()

# Installed programs find the installed engine library from where they stand
# (bin/../lib), wherever the prefix is, with no LD_LIBRARY_PATH.
file(RELATIVE_PATH ZELVANS_BIN_TO_LIB ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
foreach(program Movegraph zvtool zelvans-view)
  if(TARGET ${program})
    if(NOT WIN32)
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${ZELVANS_BIN_TO_LIB}")
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvans)

install(EXPORT ZelvansTargets NAMESPACE Zelvans:: DESTINATION ${ZELVANS_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZelvansConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZelvansConfig.cmake
  INSTALL_DESTINATION ${ZELVANS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZelvansConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZelvansConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ZelvansConfigVersion.cmake
  DESTINATION ${ZELVANS_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/zelvans.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zelvans.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zelvans.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
