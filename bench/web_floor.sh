#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The page's floor: geodrill's page as make web builds it (index.html, the
# page's scripts, the same emscripten runtime, link options, mending and
# compression) around a bare program of one frame (bench/floor_web.c), in
# build/bench-web/floor. bench/web_startup.mjs sets geodrill's first frame
# beside it: what remains is the program's own.
#
# usage: bench/web_floor.sh   (after make web)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
wasm=$src/build/wasm
site=$src/build/web
out=$src/build/bench-web/floor
link=$wasm/CMakeFiles/geodrill.dir/link.txt
cache=$wasm/CMakeCache.txt
if [ ! -f "$link" ] || [ ! -f "$site/index.html" ]; then
  echo "web_floor.sh: no browser build (make web builds it)" >&2
  exit 1
fi
cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }

mkdir -p "$out"
export NODE_PATH=/usr/share/nodejs
emcc -Oz -c "$src/bench/floor_web.c" -o "$out/floor.o"
# geodrill's own link, with the floor's object for the program's (a
# program of one frame, in one part: it is all its first screen).
cmd=$(sed -e "s#@CMakeFiles/geodrill.dir/objects1#$out/floor.o#" \
          -e "s# -sSPLIT_MODULE --profiling-funcs -Wno-experimental##" \
          -e "s#@CMakeFiles/geodrill.dir/linkLibs.rsp##" \
          -e "s#-o [^ ]*/geodrill\.js#-o $out/geodrill.js#" "$link")
case "$cmd" in *"$out/floor.o"*"-o $out/geodrill.js"*) ;; *)
  echo "web_floor.sh: geodrill's link line is not as expected: $link" >&2
  exit 1 ;;
esac
(cd "$wasm" && eval "$cmd") 2> >(grep -v "Asyncify removelist contained" >&2)
cmake -DJS="$out/geodrill.js" -DNODE="$(cached GEODRILL_NODE)" \
      -DTERSER_MODULES="$(cached GEODRILL_TERSER_MODULES)" \
      -DMINIFY="$src/src/backends/web/runtime_minify.cjs" \
      -P "$src/src/backends/web/runtime_fixups.cmake"
cp "$site/index.html" "$site/manifest.webmanifest" "$out/"
cp -r "$site/icons" "$site/page.js" "$out/"
cmake -DSITE="$out" -DBROTLI="$(cached GEODRILL_BROTLI)" -DGZIP="$(cached GEODRILL_GZIP)" \
      -P "$src/src/backends/web/compress.cmake"
echo "The floor page is in $out"
