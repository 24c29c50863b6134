# SPDX-License-Identifier: GPL-2.0-or-later
# Install layout (freedesktop and Debian conventions, under any prefix, DESTDIR
# honoured) and the Debian package that `make deb` builds from it.
include(GNUInstallDirs)

set(GEODRILL_APP_ID "org.geodrill.geodrill")

install(TARGETS geodrill geodrill-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package, `cmake --install --strip`) also drops the
# compilers' .comment and .note sections, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program geodrill geodrill-report)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      RESULT_VARIABLE strip_result)
      if(strip_result)
        message(FATAL_ERROR \"strip could not remove .comment from \${program}\")
      endif()
    endforeach()
  endif()")
install(FILES ${voice_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/geodrill/voices)
install(FILES data/${GEODRILL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${GEODRILL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# A lab's session: the display manager offers the kiosk at login, with no
# desktop behind it.
install(FILES data/geodrill-kiosk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/xsessions)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/hicolor/${size}x${size}/apps/geodrill.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES data/icons/hicolor/scalable/apps/geodrill.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man page and changelog go in compressed, as Debian wants them (man reads
# them so everywhere).
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(docs/geodrill.6 ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill.6 @ONLY)
configure_file(docs/geodrill-report.1 ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill-report.1 @ONLY)
configure_file(data/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog COPYONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill.6.gz
                   COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill.6
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill.6 VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill-report.1.gz
                   COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill-report.1
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill-report.1 VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill.6.gz
                                              ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill-report.1.gz
                                              ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/geodrill-report.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# For users: the README and the guide in Hebrew for parents and teachers, which
# --help names where they are installed.
# And every file the README links to, in the same place beside it, so that
# each of its relative links opens (installed_readme_valid checks them); but
# the licence, which the package states in its copyright file, as Debian
# wants, so the installed README links there.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/README.md readme_text)
string(REPLACE "[LICENSE](LICENSE)" "[copyright](copyright)" installed_readme "${readme_text}")
string(REPLACE "](LICENSE)" "](copyright)" installed_readme "${installed_readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/doc/README.md "${installed_readme}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/README.md docs/guide.he.html
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
string(REGEX MATCHALL "\\]\\([^)# ]+" readme_links "${readme_text}")
# (A bracket in a list element would keep the list from splitting.)
string(REPLACE "](" "" readme_links "${readme_links}")
list(REMOVE_DUPLICATES readme_links)
foreach(target ${readme_links})
  if(target MATCHES "^[a-z]+:" OR target MATCHES "^/" OR target MATCHES "\\.\\." OR
     target STREQUAL "LICENSE")
    continue()  # a web address; nothing outside the tree; the licence
  endif()
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${target} OR IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${target})
    message(WARNING "README.md links to ${target}, which is no file of the source tree")
    continue()
  endif()
  get_filename_component(target_dir "${target}" DIRECTORY)
  install(FILES ${target} DESTINATION ${CMAKE_INSTALL_DOCDIR}/${target_dir})
endforeach()
# The guide registered with doc-base, under the prefix installed to (the
# package's is not the build's).
install(CODE "
  set(guide \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/guide.he.html\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/data/debian/doc-base.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc-base/geodrill-guide\" @ONLY)")

# make deb: cpack -G DEB in the release build.
set(GEODRILL_MAINTAINER "geodrill developers <geodrill@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME geodrill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${GEODRILL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "geometry drill for children, in Hebrew")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GEODRILL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded only when a headless run takes shots, so dpkg-shlibdeps does not
# see it: the library the program was built with, by its package's name,
# as new as the one built with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16 (>= ${PNG_VERSION_STRING})")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A drill in elementary geometry for children in grades 3 to 5, every
screen in Hebrew: angles, triangles, squares, rectangles,
parallelogram, rhombus, trapezoid and circle. Each exercise draws its
own numbers and its figure, reads the pupil's answer and shows the
computation after a wrong one; spoken praise plays through an emulated
sound card, tone effects through an emulated PC speaker. A re-creation
of a 1990s DOS program, in a window or headless for automated runs.")
include(CPack)
