#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Writes src/app/startup-order.txt: the functions the desktop program runs
# from its start until it waits at its title (its window shown, its sound
# device opened and rested again), which its link puts side by side at the
# front of its code. Run it after a change to what the program does as it
# starts, then build again; a list that misses a function only costs
# memory.
#
# It runs the release build (or PROGRAM) under valgrind's callgrind on a
# virtual display of its own, at scale 1 and at scale 2, and lists every
# function that ran, by its link name.
#
# usage: scripts/startup_order.sh [PROGRAM]   (needs valgrind and Xvfb)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$src/build/release/geodrill}
[ -x "$prog" ] || { echo "startup_order.sh: no program at $prog (make build builds it)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "startup_order.sh: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
# shellcheck source=bench/xvfb.sh
source "$src/bench/xvfb.sh"
work=$(mktemp -d)
# (xvfb.sh's own trap stops the display; this one also clears the work.)
# shellcheck disable=SC2154
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work" "$fd_file"' EXIT
# Long enough, under valgrind, for the title to be drawn whole and the
# sound's idle time to pass.
seconds=${SECONDS_AT_TITLE:-25}
for scale in 1 2; do
  # No settings of this machine's or this account's.
  XDG_CONFIG_HOME=$work/none XDG_CONFIG_DIRS=$work/none \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    valgrind -q --tool=callgrind --callgrind-out-file="$work/calls.$scale" --demangle=no \
    --compress-strings=no --dump-instr=no "$prog" --scale "$scale" &
  pid=$!
  sleep "$seconds"
  kill -TERM "$pid"
  wait "$pid" || true
done
out=$src/src/app/startup-order.txt
# The program's own functions (the C++ runtime linked into it among them):
# each fn= line names one of the object the last ob= line named.
real=$(readlink -f "$prog")
awk -v prog="$real" '/^ob=/ { ob = substr($0, 4) } /^fn=/ && ob == prog { print substr($0, 4) }' \
  "$work"/calls.* | grep -v '^0x' | LC_ALL=C sort -u >"$out"
echo "$out: $(wc -l <"$out") functions"
