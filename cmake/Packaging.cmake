# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder makes tamrel_VERSION_amd64.deb with
# both programs, the desktop entry, the icons and the .apr file type (everything that
# `cmake --install` installs), plus the manual pages, the copyright and the changelog that a
# Debian package carries. The dependencies on the Qt 6 runtime are computed by dpkg-shlibdeps.
include(GNUInstallDirs)

set(TAMREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tamrel)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${TAMREL_DOC_DIR})

# Debian wants the changelog and the manual pages compressed with gzip -9n (no time stamp,
# so that the package is the same from one build to the next).
find_program(TAMREL_GZIP gzip)
function(tamrel_install_gzipped source destination name)
  set(out ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND ${TAMREL_GZIP} -9nc ${source} > ${out}
                     DEPENDS ${source} VERBATIM)
  add_custom_target(tamrel_gz_${name} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${destination})
endfunction()
if(TAMREL_GZIP)
  tamrel_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${TAMREL_DOC_DIR} changelog)
  tamrel_install_gzipped(${PROJECT_SOURCE_DIR}/docs/man/tamrel-cli.1 ${CMAKE_INSTALL_MANDIR}/man1 tamrel-cli.1)
  if(TAMREL_BUILD_APP)
    tamrel_install_gzipped(${PROJECT_SOURCE_DIR}/docs/man/tamrel.1 ${CMAKE_INSTALL_MANDIR}/man1 tamrel.1)
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tamrel")
set(CPACK_PACKAGE_CONTACT "Tamrel developers <tamrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change the data paths stored in ArcView 3.x projects")
# Each line of the long description is one line of the package's description field.
set(CPACK_PACKAGE_DESCRIPTION
    "Tamrel opens an ArcView 3.x project (.apr), shows the data files that it\n"
    "names as a tree, replaces old directory or file paths by new ones, can copy\n"
    "the data files with their companion files to the new place, edits the\n"
    "project's SQL queries and connect strings, and writes the project back\n"
    "with a .old backup, changing nothing but what was edited.\n"
    "\n"
    "The package holds the window (tamrel, Qt 6, in Russian) and its batch twin\n"
    "tamrel-cli, which does the same commands from the command line.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# A staged install: the desktop rules refresh the system's caches only outside one, and the
# package manager refreshes them on the installed machine by its own triggers.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
include(CPack)
