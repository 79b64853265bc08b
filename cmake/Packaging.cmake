# The icon model in the install tree, and the Debian package (cpack -G DEB) of
# the whole tree: the program under /opt/vantorel; its desktop entry and icons
# under /usr/share and its launchers in /usr/bin (app/desktop); the copyright
# file and changelog (debian/) in /usr/share/doc/vantorel.

# The model is built after the program (scripts/build-model); it is installed
# with the tree once it exists.
install(FILES "${VANTOREL_MODEL_FILE}" DESTINATION Models RENAME nano.ckpt OPTIONAL)

install(CODE "set(VANTOREL_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/app/desktop\")
              set(VANTOREL_PACKAGE_SOURCE \"${CMAKE_CURRENT_LIST_DIR}/debian\")
              set(VANTOREL_PACKAGE_BUILD \"${PROJECT_BINARY_DIR}\")")
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/InstallPackageDocs.cmake")

set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "Vantorel")
set(CPACK_PACKAGE_CONTACT "Vantorel developers <dev@vantorel.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VANTOREL_HOME_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application icons made from a text prompt")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vantorel turns a short text description into a 128 x 128 application icon\n"
    "with a diffusion engine that runs on the local machine. It comes with its\n"
    "own engine and icon model, a window program, and vantorel-cli for whole\n"
    "icon sets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/vantorel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Libraries found by dpkg-shlibdeps, plus the plugin that writes .tif files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
# xz: the data archive's compression that dpkg and lintian expect everywhere.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Debug symbols stay in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/RequireModelInPackage.cmake")
include(CPack)
