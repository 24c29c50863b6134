# SPDX-License-Identifier: GPL-2.0-or-later
# Mends the emscripten runtime in the linked geodrill.js, in place, then
# minifies it (runtime_minify.cjs, when terser is there): once a link, the
# stamp beside it says whether this one was done.
#   cmake -DJS=<geodrill.js> [-DSTAMP=<file>] [-DNODE=<node> -DTERSER_MODULES=<dir>
#         -DMINIFY=<script>] -P runtime_fixups.cmake
# (STAMP defaults to geodrill.js.mended beside it; the page's build keeps it
# out of the site's folder, which is copied to a server as it is.)
#
# The file system's error type takes its prototype from `new Error`, made
# while the script first runs. A browser with an inspector attached (the
# developer tools, automated tests, page audits) then collects the source
# positions of the whole script for that error's stack, parsing it a second
# time before the program can start. An object made from Error.prototype is
# the same prototype without a stack. A runtime that does not have this line
# (another emscripten) is left as it is.
if(NOT DEFINED JS)
  message(FATAL_ERROR "runtime_fixups.cmake needs -DJS=")
endif()
if(DEFINED STAMP)
  set(stamp ${STAMP})
else()
  set(stamp ${JS}.mended)
endif()
if(EXISTS ${stamp} AND NOT ${JS} IS_NEWER_THAN ${stamp})
  return()
endif()
#
# A program in two parts says on the console, at the first call into its
# second part, that a placeholder was called and the part came: that is
# how the page means it to be, no error, so the lines go.
file(READ ${JS} js)
set(js_before "${js}")
string(REPLACE "FS.ErrnoError.prototype=new Error;" "FS.ErrnoError.prototype=Object.create(Error.prototype);"
       js "${js}")
string(REPLACE "err(\"placeholder function called: \"+prop);" "" js "${js}")
string(REPLACE "err(\"instantiated deferred module, continuing\");" "" js "${js}")
if(NOT js STREQUAL js_before)
  file(WRITE ${JS} "${js}")
endif()
if(NODE AND TERSER_MODULES AND MINIFY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${TERSER_MODULES} ${NODE} ${MINIFY} ${JS}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "runtime_fixups.cmake: minifying ${JS} failed")
  endif()
endif()
file(TOUCH ${stamp})
