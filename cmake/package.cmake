# The Debian package, made by CPack from the install rules: `cpack -G DEB` in
# the build folder, or scripts/package. Its Depends line comes from the
# binary's shared libraries through dpkg-shlibdeps, never from a hand list.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornik)
set(CPACK_PACKAGE_VENDOR "the vornik developers")
set(CPACK_PACKAGE_CONTACT "vornik developers <vornik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "hands the pages of a MediaWiki or Confluence wiki to a content host")
# The extended description; CPack puts the summary above it.
set(CPACK_PACKAGE_DESCRIPTION
    "vornik reads one wiki, a MediaWiki through its api.php or a Confluence space
through its REST API, and streams its pages as one-line JSON messages to the
content host that runs it. A cursor lets the next run read only what changed.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian keeps manual pages compressed, and the licence as the copyright
# file; the plain install does neither.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake
    ${CMAKE_CURRENT_LIST_DIR}/debian_copyright.cmake)
# Read by debian_copyright.cmake.
set(CPACK_VORNIK_COPYRIGHT "2026 the vornik developers")
include(CPack)
