#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a source of the program keeps variables of its own but registers
# no reset (plat::ResetHook, platform/reset.h): a second run in the same
# process would start from what the first left.
#
# Arguments: the object files to look at (a CMake list of them is split).
# A variable is a defined symbol in .bss or .data; constants (named kSomething),
# the compiler's and the sanitizers' own symbols, typeinfo and vtables are left
# out. A variable defined inline in a header (nm's "u") is not seen: keep a
# module's state in its source.
set -euo pipefail

# Sources whose variables are not program state, and why.
declare -A exempt=(
  [platform/reset.cpp]="the list of resets itself"
  [platform/backend.cpp]="which backend is installed is up to whoever installs it"
  [platform/error_line.cpp]="who else hears the error lines is set once for the process"
  [platform/drill_events.cpp]="who listens is up to the listeners, each of which takes itself back"
  [backends/sdl/outside.cpp]="handlers installed with the window and taken back with it"
  [backends/sdl/message_box.cpp]="the box's process group, set while the box is up and taken back with it"
  [platform/kiosk_lock.cpp]="the kiosk's lock, held for the life of the process"
  [backends/headless/png.cpp]="libpng, loaded at the first shot for the life of the process"
)

objects=()
for arg in "$@"; do
  IFS=';' read -ra parts <<<"$arg"
  objects+=("${parts[@]}")
done
[ ${#objects[@]} -gt 0 ] || { echo "module_resets: no object files given" >&2; exit 2; }

failed=0
checked=0
for o in "${objects[@]}"; do
  src=$(sed -E 's|.*/src/||; s|\.o$||; s|\.obj$||' <<<"$o")
  checked=$((checked + 1))
  [ -n "${exempt[$src]:-}" ] && continue
  vars=$(nm -C --defined-only "$o" | grep -E '^[0-9a-f]+ [bBdD] ' |
    grep -v -E 'guard variable|__odr_asan|__asan|__ubsan|__ioinit|DW\.ref|_GLOBAL__|\.L|typeinfo|vtable|(^|[ :])k[A-Z][A-Za-z0-9_]*$|reset_hook' |
    sed -E 's/^[0-9a-f]+ [bBdD] //' || true)
  [ -z "$vars" ] && continue
  if ! grep -q 'plat::ResetHook::ResetHook' <<<"$(nm -C "$o")"; then
    echo "module_resets: $src keeps variables but registers no reset (platform/reset.h):" >&2
    sed 's/^/  /' <<<"$vars" >&2
    failed=1
  fi
done
[ "$checked" -gt 0 ] || exit 2
[ "$failed" -eq 0 ] && echo "module_resets: $checked sources, every one with variables registers its reset"
exit "$failed"
