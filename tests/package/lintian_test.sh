#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# lintian_test.sh SOURCE_DIR WORK_DIR
# Builds the package as `make deb` does, from a release build of its own (the
# tests' build is instrumented, not what ships), and runs lintian on it: no
# error or warning, and none of the tags of a binary built without Debian's
# hardening or left with its compiler notes. Exit 77, a skip, only when the
# Debian tools are not installed.
set -euo pipefail
src=$1 work=$2
for tool in lintian dpkg-shlibdeps file readelf; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done
fail() { echo "$*"; exit 1; }
mkdir -p "$work"
build=$work/build
# Only what the package holds; a build kept from the last run is reused.
{ cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGEODRILL_TESTS=OFF &&
  cmake --build "$build" -j 4 --target geodrill compressed_docs; } >"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log"; fail "the release build failed"; }
rm -rf "$work/pkg"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/geodrill_*.deb)

out=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian: $out"
if grep -E 'hardening-|binary-has-unneeded-section' <<<"$out"; then
  fail "the packaged program lacks hardening or keeps unneeded sections"
fi
[ -z "$out" ] || echo "$out"

# What lintian infers, read from the program itself: bound at start-up, its
# relocations read-only, position-independent, fortified, no .comment left.
rm -rf "$work/x" && mkdir -p "$work/x" && dpkg-deb -x "$deb" "$work/x"
prog=$work/x/usr/bin/geodrill
dyn=$(readelf -d "$prog") segments=$(readelf -l -W "$prog") sections=$(readelf -S -W "$prog")
symbols=$(readelf --dyn-syms -W "$prog")
grep -q 'BIND_NOW' <<<"$dyn" || fail "not linked with -z now"
grep -q 'PIE' <<<"$dyn" || fail "not a position-independent executable"
grep -q GNU_RELRO <<<"$segments" || fail "not linked with -z relro"
grep -q '__stack_chk_fail@' <<<"$symbols" || fail "no stack protector"
grep -qE '__[a-z]+_chk@' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" || fail "no fortified libc call"
if grep -qE ' \.comment ' <<<"$sections"; then fail "the .comment section is left"; fi
echo "$(basename "$deb"): lintian clean, hardened, .comment stripped"
