# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the page's module of wait kinds (waits.js) from the program's
# enum of them (page_waits.h), so that both sides have one source:
#   cmake -DHEADER=<page_waits.h> -DOUT=<site>/modules/waits.js -P waits.cmake
# Each `kName = value,` line of the enum becomes `export const WAIT_NAME =
# value;` (kAnyKey: WAIT_ANY_KEY). A header with none of them is an error.
foreach(v HEADER OUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "waits.cmake needs -D${v}=")
  endif()
endforeach()
file(STRINGS ${HEADER} lines REGEX "^ *k[A-Za-z]+ = [0-9]+,")
set(js "// SPDX-License-Identifier: GPL-2.0-or-later\n// Written by the build from page_waits.h: what the program's coming key wait takes.\n")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "k([A-Za-z]+) = ([0-9]+)," _ "${line}")
  set(name "${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_2}")
  # kAnyKey -> ANY_KEY
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${name}")
  string(TOUPPER "${name}" name)
  string(APPEND js "export const WAIT_${name} = ${value};\n")
  list(APPEND names ${name})
endforeach()
if(NOT names)
  message(FATAL_ERROR "waits.cmake: no wait kinds in ${HEADER}")
endif()
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(WRITE ${OUT}.new "${js}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
