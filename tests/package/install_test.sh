#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# install_test.sh BUILD_DIR WORK_DIR COMPILED_DATA_DIR
# Installs the build into a DESTDIR under WORK_DIR, moves that tree elsewhere,
# and runs the installed program from there (headless, sound card on, from a
# directory that holds no voices): it must find its voices under its own
# prefix. Leaves WORK_DIR/tree for the tests of the installed files.
set -euo pipefail
build=$1 work=$2 compiled_data_dir=$3
rm -rf "$work"
mkdir -p "$work/elsewhere"
DESTDIR="$work/staged" cmake --install "$build" --prefix /usr >/dev/null
mv "$work/staged" "$work/tree"
prog=$work/tree/usr/bin/geodrill

run() {
  (cd "$work/elsewhere" && "$prog" --headless --sound-card 'A220 I7' \
    --keys '1 21<ans><Enter>x<wrong><Enter><Esc><Esc>x' --trace "$work/trace.jsonl" \
    >"$work/stdout" 2>"$work/stderr") || { echo "the installed program ended with $?:"; cat "$work/stderr"; exit 1; }
}

run
voices=$(grep -c '"ev":"voice"' "$work/trace.jsonl" || true)
[ "$voices" -eq 2 ] || { echo "expected 2 voice events, got $voices"; exit 1; }
if grep -q 'Open .* error' "$work/trace.jsonl" "$work/stdout"; then
  echo "the relocated program did not find its voices:"
  grep 'Open .* error' "$work/trace.jsonl"
  exit 1
fi

# And it was the tree's voices that it found: without them it says so.
if [ -e "$compiled_data_dir/voices" ]; then
  echo "note: $compiled_data_dir/voices exists, the check without the tree's voices is left out"
else
  mv "$work/tree/usr/share/geodrill/voices" "$work/voices-away"
  run
  mv "$work/voices-away" "$work/tree/usr/share/geodrill/voices"
  grep -q '"text":"Open tov.voc error ..."\|"text":"Open gnehedar.voc error ..."\|"text":"Open gmezuyan.voc error ..."' \
    "$work/trace.jsonl" || { echo "without its voices the program did not report a missing file"; exit 1; }
fi
# The user's documents beside the copyright, and --help names the guide there.
doc=$work/tree/usr/share/doc/geodrill
for f in README.md guide.he.html; do [ -s "$doc/$f" ] || { echo "no $f in $doc"; exit 1; }; done
grep -q 'dir="rtl"' "$doc/guide.he.html" || { echo "the guide is not right to left"; exit 1; }
"$prog" --help | grep -qF "$doc/guide.he.html" ||
  { echo "--help does not name the installed guide:"; "$prog" --help; exit 1; }

echo "installed under $work/tree, voices found from the relocated prefix"
