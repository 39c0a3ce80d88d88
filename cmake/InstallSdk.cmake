# The SDK: `cmake --install` also puts every module's library in lib/ (static
# by default, shared with BUILD_SHARED_LIBS=ON), the public headers in
# include/halvane/, a CMake package (find_package(Halvane) gives
# Halvane::script, Halvane::ase, Halvane::engine and the libraries they use)
# and pkg-config files (halvane-script, halvane-ase, halvane-engine), all in
# the component "dev". `cpack -G DEB` then makes two packages: halvane (the
# programs and the data) and halvane-dev (the SDK).
include(CMakePackageConfigHelpers)

set_target_properties(halvane_app PROPERTIES EXPORT_NAME engine)
get_property(halvane_libraries GLOBAL PROPERTY HALVANE_LIBRARIES)
install(TARGETS ${halvane_libraries} EXPORT HalvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Unspecified NAMELINK_COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/halvane DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

set(halvane_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Halvane)
install(EXPORT HalvaneTargets NAMESPACE Halvane:: DESTINATION ${halvane_cmake_dir} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/HalvaneConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/HalvaneConfig.cmake INSTALL_DESTINATION ${halvane_cmake_dir})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HalvaneConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/HalvaneConfig.cmake ${PROJECT_BINARY_DIR}/HalvaneConfigVersion.cmake
        DESTINATION ${halvane_cmake_dir} COMPONENT dev)

# The files name the prefix from their own place, so that any --prefix works.
file(RELATIVE_PATH HALVANE_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
foreach(pc halvane-script halvane-ase halvane-engine)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# Everything installed without a component is the program package's.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified dev)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME halvane)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME halvane-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "Halvane SDK: headers, libraries, CMake package and pkg-config files\n The script engine and the ASE reader to embed (no GL, no window system), and the\n engine window with its model, camera and console.")
# The static libraries link these when a program is built against them; the
# engine draws with the data of the program package.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "halvane (= ${PROJECT_VERSION}), libsdl2-dev, libx11-dev, libgl-dev, libglu1-mesa-dev, libjpeg-dev, libpng-dev, libimgui-dev, pkg-config")
