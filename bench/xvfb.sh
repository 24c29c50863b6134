# shellcheck shell=bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the benchmarks that run in a window (bench/run.sh,
# bench/record.sh): a virtual display of their own, Xvfb at 1920x1080 with
# no GPU, picking a free number and saying which; it is stopped when the
# script exits. Sets DISPLAY and presents through the window's surface.
fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fd_file" >/dev/null 2>&1 &
xvfb=$!
# (The X server's CPU counts in a present's: bench/present_bench.cpp, bench/bare_app.c.)
export XSERVER_PID=$xvfb
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$fd_file"' EXIT
for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
[ -s "$fd_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -1 "$fd_file")"
export DISPLAY
unset WAYLAND_DISPLAY
export GEODRILL_PRESENT=surface
