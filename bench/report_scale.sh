#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The class report's cost against the size of the record: one lab's file
# (30 pupils, sessions of 32 rows, bench/report_bench.cpp --lab) of 100,000,
# 1,000,000 and 10,000,000 rows through geodrill-report on one core: wall
# and CPU time, the most memory it held, the report's size. Then the page
# (build/web/report.html, when make web has built it) on the 1,000,000 rows.
#
# usage: bench/report_scale.sh [ROWS...]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build/bench
{ cmake --preset bench -S "$src" && cmake --build "$build" -j2 --target report_bench geodrill-report; } \
  >"$build-report.log" 2>&1 || { echo "build failed, see $build-report.log" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(100000 1000000 10000000)
printf '%10s %9s %8s %8s %9s %10s\n' rows "file MB" "wall s" "CPU s" "memory MB" "report KB"
for n in "${rows[@]}"; do
  "$build/bench/report_bench" --lab "$n" "$dir/lab.csv"
  /usr/bin/time -f '%e %U %S %M' -o "$dir/time" taskset -c 0 \
    "$build/geodrill-report" --out "$dir/report.html" --csv "$dir/class.csv" "$dir/lab.csv" 2>/dev/null
  read -r wall user sys kb <"$dir/time"
  printf '%10d %9.1f %8.2f %8.2f %9.0f %10.0f\n' "$n" "$(echo "$(stat -c %s "$dir/lab.csv") / 1000000" | bc -l)" \
    "$wall" "$(echo "$user + $sys" | bc -l)" "$(echo "$kb / 1024" | bc -l)" \
    "$(echo "$(stat -c %s "$dir/report.html") / 1024" | bc -l)"
  if [ "$n" = 1000000 ]; then cp "$dir/lab.csv" "$dir/lab-1m.csv"; fi
done
if [ -f "$src/build/web/report.html" ] && [ -f "$dir/lab-1m.csv" ]; then
  node "$src/bench/report_page.mjs" "$dir/lab-1m.csv"
fi
