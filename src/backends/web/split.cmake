# SPDX-License-Identifier: GPL-2.0-or-later
# Splits the page's program in two (binaryen's wasm-split): SITE's
# geodrill.wasm, the functions KEEP lists (those the first screen runs), and
# geodrill.deferred.wasm, the rest. The link leaves in SITE the program
# counting its calls (geodrill.wasm) and the whole program with its
# functions' names (geodrill.wasm.orig): both move to BUILT, where the
# split and scripts/first_screen_funcs.mjs take them from.
#   cmake -DSITE=<site> -DBUILT=<dir> -DSPLIT=<wasm-split> -DKEEP=<list> -P split.cmake
foreach(v SITE BUILT SPLIT KEEP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "split.cmake needs -D${v}=")
  endif()
endforeach()
if(EXISTS ${SITE}/geodrill.wasm.orig)
  file(RENAME ${SITE}/geodrill.wasm ${BUILT}/geodrill.counting.wasm)
  file(RENAME ${SITE}/geodrill.wasm.orig ${BUILT}/geodrill.whole.wasm)
endif()
if(NOT EXISTS ${BUILT}/geodrill.whole.wasm)
  message(FATAL_ERROR "split.cmake: no program to split in ${BUILT} (link it again)")
endif()
# The features the program's code uses, as emscripten builds it.
execute_process(
  COMMAND ${SPLIT} --enable-mutable-globals --enable-sign-ext --quiet --split --keep-funcs=@${KEEP}
          ${BUILT}/geodrill.whole.wasm -o1 ${SITE}/geodrill.wasm -o2 ${SITE}/geodrill.deferred.wasm
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "split.cmake: wasm-split failed")
endif()
