# The Debian package, made by CPack from the build folder: `cpack -G DEB` there, or ./package.
# Installed under /usr whatever the build's prefix (the program finds its shared files beside
# itself), stripped, with its library dependencies computed by dpkg-shlibdeps.
set(TARVIK_PACKAGE_MAINTAINER "Tarvik maintainers <maintainers@tarvik.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The changelog's newest entry names the version being packaged.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/deb/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tarvik \\(${PROJECT_VERSION}\\) ")
    message(WARNING "packaging/deb/changelog does not start with version ${PROJECT_VERSION}: add an entry")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tarvik developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-channel USB PC oscilloscope")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Tarvik is the program of the Tarvik two-channel USB PC oscilloscope: an"
    "oscilloscope, a spectrum analyzer and a transient recorder. Other programs"
    "can drive it and read its frames through shared memory, from the shell"
    "(tarvik-remote) or from Python (the tarvik_remote module). Without the"
    "instrument it runs in demo mode; tarvik-sim is a virtual instrument.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, python3-numpy")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/deb/postinst;${CMAKE_CURRENT_LIST_DIR}/deb/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
