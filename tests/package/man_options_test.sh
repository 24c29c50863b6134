#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# man_options_test.sh PROGRAM MAN_PAGE
# The long options that --help lists and those the man page's OPTIONS section
# describes (one .TP entry each) must be the same. A new option goes into
# usage() in src/app/options.cpp and into docs/geodrill.6 as a .TP entry.
set -euo pipefail
prog=$1 page=$2
help=$("$prog" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
man=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$page" | grep -A1 '^\.TP' | grep '^\.B' |
  grep -o -- '\\-\\-[a-z\\-]*' | tr -d '\\' | sort -u)
[ -n "$help" ] || { echo "--help lists no options"; exit 1; }
if [ "$help" != "$man" ]; then
  echo "--help and the man page list different options."
  echo "only in --help:";       comm -23 <(echo "$help") <(echo "$man") | sed 's/^/  /'
  echo "only in the man page:"; comm -13 <(echo "$help") <(echo "$man") | sed 's/^/  /'
  exit 1
fi
echo "$(wc -l <<<"$help") options, the same in both"
