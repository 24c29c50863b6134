#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# deb_test.sh BUILD_DIR WORK_DIR TREE VERSION
# Builds the Debian package of the build with CPack and inspects it: its file
# list is the install layout (TREE, an install under /usr), its control fields
# are set. Exit 77, a skip, only when the Debian tools are not installed.
set -euo pipefail
build=$1 work=$2 tree=$3 version=$4
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done
fail() { echo "$*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$work/geodrill_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb") in $work: $(ls "$work")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = geodrill ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = education ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for lib in libc6 libsdl2-2.0-0 libpng16-16; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *",$lib "* ]] || fail "Depends lacks $lib: $depends"
done
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "Description has no long text: $description"

# The package's files are exactly the installed ones.
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
installed=$(cd "$tree" && find . ! -type d | sed 's|^\./||' | sort)
if [ "$packaged" != "$installed" ]; then
  echo "the package's files differ from the install layout:"
  diff <(echo "$installed") <(echo "$packaged") || true
  exit 1
fi
echo "$(basename "$deb"): $(wc -l <<<"$packaged") files, Depends: $depends"
