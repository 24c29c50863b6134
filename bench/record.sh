#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the teacher's record costs, with --record against without it: key to
# tone in the window, headless exercises per second, and the memory of a run
# on a large record. Builds the bench preset and runs on a virtual display of
# its own (Xvfb) with SDL's disk audio driver, as bench/run.sh does.
#
# usage: bench/record.sh   (ROUNDS=N: rounds, default 5; ONLY=tone,headless,memory;
#                           GEODRILL=PATH: measure that program instead of this build's)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build/bench

for p in xvfb libx11-dev libxtst-dev libxdamage-dev python3 time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    { echo "bench/record.sh needs $p (bench/run.sh installs it)" >&2; exit 1; }
done

echo "Building the bench preset in $build"
mkdir -p "$src/build"
{ cmake --preset bench -S "$src" &&
  cmake --build "$build" -j2 --target geodrill xprobe unbuffered_open; } \
  >"$build-record.log" 2>&1 || { echo "build failed, see $build-record.log" >&2; exit 1; }

fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$fd_file"' EXIT
for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
[ -s "$fd_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$fd_file")"
unset WAYLAND_DISPLAY
export GEODRILL_PRESENT=surface

echo "Measuring on $DISPLAY, $(nproc) cores"
python3 "$src/bench/record.py" "$build"
