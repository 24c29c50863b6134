# SPDX-License-Identifier: GPL-2.0-or-later
# Packs the page for a learning platform: the site's files, an
# imsmanifest.xml (SCORM 1.2, one organisation, one SCO) and the schema
# files it names, at the root, in one zip.
#   cmake -DSITE=build/web -DSTAGE=DIR -DOUT=FILE.zip -DVERSION=1.0.0
#         [-DMASTERY=60] -DTEMPLATE=imsmanifest.xml.in -DSCHEMAS=schemas
#         -P package.cmake
# MASTERY is the grade (0 to 100) from which the platform counts the pupil
# as passed; empty: none, the platform is told "completed".
cmake_minimum_required(VERSION 3.20)

foreach(v SITE STAGE OUT VERSION TEMPLATE SCHEMAS)
  if(NOT DEFINED ${v} OR "${${v}}" STREQUAL "")
    message(FATAL_ERROR "package.cmake: ${v} is not set")
  endif()
endforeach()
if(NOT EXISTS "${SITE}/index.html")
  message(FATAL_ERROR "${SITE}/index.html is missing: build the page first (make web)")
endif()
if(DEFINED MASTERY AND NOT "${MASTERY}" STREQUAL "")
  if(NOT MASTERY MATCHES "^[0-9]+$" OR MASTERY GREATER 100)
    message(FATAL_ERROR "the mastery score must be a whole number from 0 to 100, or empty for none: '${MASTERY}'")
  endif()
  set(GEODRILL_MASTERY_XML "\n        <adlcp:masteryscore>${MASTERY}</adlcp:masteryscore>")
else()
  set(GEODRILL_MASTERY_XML "")
endif()

# Every file of the site but hidden ones; names stay plain so they stand
# in the manifest and in a URL as they are.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(FILTER files EXCLUDE REGEX "(^|/)\\.")
list(FILTER files EXCLUDE REGEX "^imsmanifest\\.xml$")
# The compressed copies are for a web server's own use (compress.cmake).
list(FILTER files EXCLUDE REGEX "\\.(br|gz|mended)$")
list(SORT files)
set(GEODRILL_FILES_XML "")
foreach(f IN LISTS files)
  if(NOT f MATCHES "^[A-Za-z0-9._/-]+$")
    message(FATAL_ERROR "a file of the page has a name the manifest cannot hold as it is: '${f}'")
  endif()
  string(APPEND GEODRILL_FILES_XML "      <file href=\"${f}\"/>\n")
endforeach()

# The manifest's schema files and the ones they import; none of them is
# part of the SCO, so the resource does not list them.
file(GLOB schemas LIST_DIRECTORIES false RELATIVE "${SCHEMAS}" "${SCHEMAS}/*.xsd")
if(NOT schemas)
  message(FATAL_ERROR "no schema files in ${SCHEMAS}")
endif()
list(SORT schemas)
foreach(f IN LISTS schemas)
  if(f IN_LIST files)
    message(FATAL_ERROR "the page has a file named as a schema file of the package: '${f}'")
  endif()
endforeach()

set(GEODRILL_VERSION "${VERSION}")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  file(COPY "${SITE}/${f}" DESTINATION "${STAGE}/${dir}")
endforeach()
foreach(f IN LISTS schemas)
  file(COPY "${SCHEMAS}/${f}" DESTINATION "${STAGE}")
endforeach()
configure_file("${TEMPLATE}" "${STAGE}/imsmanifest.xml" @ONLY)
file(READ "${STAGE}/imsmanifest.xml" manifest)
string(REGEX MATCHALL "[A-Za-z0-9_]+\\.xsd" named "${manifest}")
foreach(f IN LISTS named)
  if(NOT f IN_LIST schemas)
    message(FATAL_ERROR "the manifest names ${f}, which is not in ${SCHEMAS}")
  endif()
endforeach()

file(REMOVE "${OUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}" --format=zip -- imsmanifest.xml ${schemas} ${files}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "could not write ${OUT}")
endif()
message(STATUS "SCORM package: ${OUT}")
