#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# man_options_test.sh PROGRAM MAN_PAGE [README]
# The man page's OPTIONS section (one .TP entry an option) describes the
# options that --help lists, which come from the program's option table
# (src/app/options.cpp for geodrill): the same names, and for each option
# that --help lists on a line of its own, the same answer to "does it take
# a value?" and "does it need --headless?"; and the SYNOPSIS names the
# same options; so do the README's "Command line" synopsis and table, when
# a README is given. A new option is a row in the table, a .TP entry in the
# man page, its place in the SYNOPSIS and the README's two.
set -euo pipefail
prog=$1 page=$2
help_text=$("$prog" --help)
help=$(grep -o -- '--[a-z][a-z-]*' <<<"$help_text" | sort -u)
section=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$page")
man=$(grep -A1 '^\.TP' <<<"$section" | grep '^\.B' | grep -o -- '\\-\\-[a-z\\-]*' | tr -d '\\' |
  sort -u)
[ -n "$help" ] || { echo "--help lists no options"; exit 1; }
if [ "$help" != "$man" ]; then
  echo "--help and the man page list different options."
  echo "only in --help:";       comm -23 <(echo "$help") <(echo "$man") | sed 's/^/  /'
  echo "only in the man page:"; comm -13 <(echo "$help") <(echo "$man") | sed 's/^/  /'
  exit 1
fi

# The same names as --help, or the difference said and the test failed.
same_as_help() { # WHERE NAMES
  [ "$help" = "$2" ] && return
  echo "--help and $1 name different options."
  echo "only in --help:";  comm -23 <(echo "$help") <(echo "$2") | sed 's/^/  /'
  echo "only in $1:"; comm -13 <(echo "$help") <(echo "$2") | sed 's/^/  /'
  exit 1
}
same_as_help "the man page's SYNOPSIS" "$(sed -n '/^\.SH SYNOPSIS/,/^\.SH [^S]/p' "$page" |
  grep -o -- '\\-\\-[a-z\\-]*' | tr -d '\\' | sort -u)"
if [ $# -ge 3 ]; then
  cli=$(awk '/^## Command line/ { on = 1; next } on && /^## / { exit } on' "$3")
  same_as_help "the README's command line synopsis" "$(awk '/^```/ { n++; next } n == 1' <<<"$cli" |
    grep -o -- '--[a-z][a-z-]*' | sort -u)"
  same_as_help "the README's command line table" "$(grep '^| `-' <<<"$cli" | cut -d'|' -f2 |
    grep -o -- '--[a-z][a-z-]*' | sort -u || true)"
fi

# "NAME value|switch headless|-" for each option, from either side.
from_help=$(grep -E -- '^  (-[a-z], )?--[a-z]' <<<"$help_text" | while IFS= read -r line; do
  item=${line#  }
  item=${item#-?, }
  name=${item%% *}
  rest=${item#"$name"}
  if [[ $rest =~ ^\ [^\ ] ]]; then kind=value; else kind=switch; fi
  # The help may stand on the next line when the option is wide.
  next=$(grep -A1 -F -x -- "$line" <<<"$help_text" | sed -n 2p)
  [[ $next == "        "* ]] || next=
  if [[ "$line $next" == *"(needs --headless)"* ]]; then need=headless; else need=-; fi
  echo "$name $kind $need"
done | sort)
from_man=$(awk '
  function flush() {
    if (name != "") print name, kind, need
    name = ""
  }
  /^\.SH/ { flush() }
  /^\.TP/ { flush(); header = 1; next }
  header {
    header = 0
    line = $0
    n = split(line, words, " ")
    # The first --name is the option; what is left after the names, the
    # punctuation and the macro is its value.
    match(line, /\\-\\-[a-z\\-]*/)
    name = substr(line, RSTART, RLENGTH); gsub(/\\/, "", name)
    rest = line
    sub(/^\.[A-Z]+ */, "", rest)
    gsub(/\\-\\-[a-z\\-]*|\\-[a-z]|"|,| /, "", rest)
    kind = rest == "" ? "switch" : "value"
    need = "-"
    next
  }
  /Needs \\fB\\-\\-headless\\fR/ { need = "headless" }
  END { flush() }
' <<<"$section" | sort)
# Only the options that --help describes on a line of their own.
listed=$(cut -d' ' -f1 <<<"$from_help")
from_man=$(awk 'NR == FNR { listed[$1] = 1; next } $1 in listed' <(echo "$listed") - <<<"$from_man")
if [ "$from_help" != "$from_man" ]; then
  echo "--help and the man page describe options differently (name, value or switch, headless):"
  diff <(echo "$from_help") <(echo "$from_man") | sed -n 's/^< /  --help:   /p; s/^> /  man page: /p'
  exit 1
fi
echo "$(wc -l <<<"$help") options, the same in both; $(wc -l <<<"$from_help") described alike"
