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

# shellcheck source=bench/xvfb.sh
. "$src/bench/xvfb.sh"

echo "Measuring on $DISPLAY, $(nproc) cores"
python3 "$src/bench/record.py" "$build"
