#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every benchmark of geodrill against the bare program doing the same work,
# side by side in one run: first frame and peak memory, idle CPU, key to
# frame, key to tone (also with --record), CPU per present, headless exercises
# per second (also with --record), the page's first frame.
# Builds the bench preset, installs what it needs, runs on its own virtual
# display (Xvfb, 1920x1080, no GPU) with SDL's disk audio driver.
#
# usage: bench/run.sh            (ROUNDS=N: rounds, default 5; ONLY=startup,tone,...: some)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build/bench

"$src/scripts/setup.sh"
# (pulseaudio and its recorder, parec: the sound server's own figures, on a null sink)
need=(xvfb libx11-dev libxtst-dev libxdamage-dev python3 time pulseaudio pulseaudio-utils)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

echo "Building the bench preset in $build"
mkdir -p "$src/build"
{ cmake --preset bench -S "$src" &&
  cmake --build "$build" -j2 --target geodrill bare_sdl bare_app present_bench xprobe unbuffered_open; } \
  >"$build.log" 2>&1 || { echo "build failed, see $build.log" >&2; exit 1; }

# shellcheck source=bench/xvfb.sh
. "$src/bench/xvfb.sh"

# The page beside a bare emscripten page (bench/web_startup.mjs): the
# browser build and the browser tests' packages.
echo "Building the page (make web)"
{ "$src/scripts/setup.sh" --test && make -C "$src" --no-print-directory web; } >>"$build.log" 2>&1 ||
  echo "the page could not be built (see $build.log): its rows are left out" >&2

echo "Measuring on $DISPLAY, $(nproc) cores; this takes a few minutes"
python3 "$src/bench/measure.py" "$build"

# The class report against only reading its rows.
"$src/bench/report.sh"
