#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every source file of the project names its licence in its first lines.
# Usage: licence_lines.sh TOP. Prints the files without it; fails if any.
set -euo pipefail
top=${1:?usage: licence_lines.sh TOP}
cd "$top"
missing=0
while IFS= read -r f; do
  case $f in
    *.cpp | *.h | *.c | *.py | *.sh | *.mjs | *.js | *.cmake | *.html | */CMakeLists.txt | CMakeLists.txt | Makefile | .ci/run | docs/*.6) ;;
    *) continue ;;
  esac
  if ! head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-2.0-or-later'; then
    echo "no licence line: $f"
    missing=1
  fi
# Without git (a tree from a tarball), every file but the builds' and the
# npm packages' that the set-up installs.
done < <(git ls-files 2>/dev/null ||
         find . -type f -not -path './build/*' -not -path './.git/*' -not -path '*/node_modules/*' -printf '%P\n')
exit $missing
