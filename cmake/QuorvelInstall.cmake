# Installation like a desktop program (GNU directory layout) and the Debian package.
#   cmake --install build [--prefix DIR]    the programs, the manual, icons and the menu entry
#   cpack -G DEB --config build/CPackConfig.cmake
include(GNUInstallDirs)

install(TARGETS quorvel quorvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual: the help launcher looks for it in ../share/quorvel/help from the program's folder.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/help)
foreach(nSize 16 32 48 256)
  install(FILES ${CMAKE_SOURCE_DIR}/res/icons/quorvel-${nSize}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${nSize}x${nSize}/apps RENAME quorvel.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The user service unit for unattended passes (it finds quorvel-cli on systemd's own search path,
# so /usr/bin and /usr/local/bin both do), and the README, the developers' front door.
install(FILES ${CMAKE_SOURCE_DIR}/dist/systemd/quorvel-sync@.service DESTINATION lib/systemd/user)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

# The manual pages (written by hand, the version filled in) and the changelog, gzipped without a
# name or time stamp as Debian keeps them, so two builds of one tree give the same package; and the
# copyright file, which Debian keeps uncompressed.
set(QUORVEL_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(arrDistFiles)
foreach(strPage quorvel.1 quorvel-cli.1)
  configure_file(${CMAKE_SOURCE_DIR}/dist/man/${strPage} ${QUORVEL_DIST_DIR}/${strPage} @ONLY)
  list(APPEND arrDistFiles ${QUORVEL_DIST_DIR}/${strPage}.gz)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/dist/doc/changelog ${QUORVEL_DIST_DIR}/changelog COPYONLY)
list(APPEND arrDistFiles ${QUORVEL_DIST_DIR}/changelog.gz)
foreach(strGzipped ${arrDistFiles})
  string(REGEX REPLACE "\\.gz$" "" strPlain ${strGzipped})
  add_custom_command(OUTPUT ${strGzipped} COMMAND gzip -9nkf ${strPlain} DEPENDS ${strPlain} VERBATIM)
endforeach()
add_custom_target(quorvel_dist_files ALL DEPENDS ${arrDistFiles})
install(FILES ${QUORVEL_DIST_DIR}/quorvel.1.gz ${QUORVEL_DIST_DIR}/quorvel-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUORVEL_DIST_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/dist/doc/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel-dev@users.noreply.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WITSML store to geology database transfer")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel pulls trajectories and log curves from a WITSML store (SOAP over HTTPS) into a geology database \
through ODBC, shows what was stored, and exports curves as LAS 2.0 or CSV. quorvel-cli runs the same work from a \
terminal.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries the programs link come from dpkg-shlibdeps; the rest are used at run time: Qt's
# platform plugins (the window), the ODBC driver manager's tools and xdg-open (help).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, unixodbc, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql | libsqliteodbc")
set(CPACK_STRIP_FILES ON)
include(CPack)
