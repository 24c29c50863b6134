# SPDX-License-Identifier: GPL-2.0-or-later
# Writes beside each file of the page that a server sends compressed its
# brotli (.br) and gzip (.gz) copies, so that a static server sends them as
# they are (docs/web-hosting.md; make web-serve does). A copy older than its
# file is made again; images, already compressed, have none.
#   cmake -DSITE=<site> [-DBROTLI=<brotli>] [-DGZIP=<gzip>] -P compress.cmake
if(NOT DEFINED SITE)
  message(FATAL_ERROR "compress.cmake needs -DSITE=")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false
     ${SITE}/*.html ${SITE}/*.js ${SITE}/*.wasm ${SITE}/*.data ${SITE}/*.webmanifest)
foreach(f ${files})
  if(BROTLI AND (NOT EXISTS ${f}.br OR ${f} IS_NEWER_THAN ${f}.br))
    execute_process(COMMAND ${BROTLI} --best --force --no-copy-stat --output=${f}.br ${f} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "compress.cmake: brotli ${f} failed")
    endif()
    # (brotli makes it readable by its owner only: a server reads it as another user.)
    file(CHMOD ${f}.br PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  if(GZIP AND (NOT EXISTS ${f}.gz OR ${f} IS_NEWER_THAN ${f}.gz))
    # -n: no name or time inside, so the same file gives the same copy.
    execute_process(COMMAND ${GZIP} -9 -n -c ${f} OUTPUT_FILE ${f}.gz RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "compress.cmake: gzip ${f} failed")
    endif()
  endif()
endforeach()
