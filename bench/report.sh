#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The class report's cost (bench/report_bench.cpp) in process at four class
# sizes, then the whole command on 100 files of 30 sessions (about 100,000
# rows) from the disk, best of five.
#
# usage: bench/report.sh
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build/bench
{ cmake --preset bench -S "$src" && cmake --build "$build" -j2 --target report_bench geodrill-report; } \
  >"$build-report.log" 2>&1 || { echo "build failed, see $build-report.log" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/class"
"$build/bench/report_bench" "$dir/class"
rows=$(cat "$dir"/class/*.csv | wc -l)
best=
for _ in 1 2 3 4 5; do
  t0=$(date +%s%N)
  "$build/geodrill-report" --out "$dir/report.html" --csv "$dir/class-table.csv" "$dir"/class/*.csv 2>/dev/null
  t1=$(date +%s%N)
  ms=$(((t1 - t0) / 1000000))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "geodrill-report on 100 files, $rows lines, from the disk: $best ms" \
  "(report $(wc -c <"$dir/report.html") bytes)"
