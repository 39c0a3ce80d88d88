# Installing as Linux software: `cmake --install` puts HalvaneTest and the
# tools in bin/ and the data in share/halvane/ (the folder that holds Data/,
# where an installed program looks when the current folder has no Data/; see
# render/FilePaths), the licence texts in share/doc/halvane/. `cpack -G DEB`
# packs the same under /usr into a Debian package whose dependencies
# dpkg-shlibdeps (dpkg-dev) finds from the libraries the programs link.
include(GNUInstallDirs)

install(TARGETS HalvaneTest halvane-script halvane-ase halvane-tex halvane-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# File managers draw thumbnails of ASE files with halvane-render; the MIME type names the files.
install(FILES ${PROJECT_SOURCE_DIR}/tools/halvane-render/halvane.thumbnailer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${PROJECT_SOURCE_DIR}/tools/halvane-render/halvane-ase.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/halvane/Data
        PATTERN README.md EXCLUDE PATTERN .gitattributes EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/halvane)

include(${PROJECT_SOURCE_DIR}/cmake/InstallSdk.cmake)

set(CPACK_PACKAGE_NAME halvane)
set(CPACK_PACKAGE_VENDOR "The Halvane developers")
set(CPACK_PACKAGE_CONTACT "The Halvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small real-time 3D engine with a drop-down script console (HalvaneTest)")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "HalvaneTest flies through a textured hall read from a 3ds Max ASCII export, with a particle fire\n and a drop-down console that runs a small Pascal-like script language; with the tools\n halvane-script, halvane-ase and halvane-tex.")
include(CPack)
