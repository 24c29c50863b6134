#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# installed_files_test.sh desktop|session|metainfo TREE VERSION
# Validates the installed desktop entry, the lab's X session entry or the
# AppStream metainfo under TREE/usr
# (exit 77, a skip, only when the validator is not installed).
set -euo pipefail
what=$1 share=$2/usr/share version=$3
id=org.geodrill.geodrill
fail() { echo "$*"; exit 1; }

case $what in
  desktop)
    command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
    entry=$share/applications/$id.desktop
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    if grep -q 'error:' <<<"$out"; then fail "desktop-file-validate: $out"; fi
    [ -n "$out" ] && echo "$out"
    grep -qx 'Exec=geodrill' "$entry" || fail "the entry does not run geodrill"
    grep -qx 'Categories=Education;Math;' "$entry" || fail "the entry is not under Education and Math"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for s in 16 32 48 64 128 256; do
      [ -f "$share/icons/hicolor/${s}x$s/apps/$icon.png" ] || fail "no ${s}x$s icon named $icon"
    done
    ;;
  session)
    command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
    entry=$share/xsessions/geodrill-kiosk.desktop
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    if grep -q 'error:' <<<"$out"; then fail "desktop-file-validate: $out"; fi
    [ -n "$out" ] && echo "$out"
    grep -qx 'Exec=geodrill --kiosk' "$entry" || fail "the session does not run the kiosk"
    grep -qx 'TryExec=geodrill' "$entry" || fail "the session is offered without the program"
    ;;
  metainfo)
    command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed"; exit 77; }
    meta=$share/metainfo/$id.metainfo.xml
    appstreamcli validate --no-net --no-color "$meta" || fail "appstreamcli validate failed"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "no launchable $id.desktop"
    [ -f "$share/applications/$id.desktop" ] || fail "the launchable is not installed"
    # The newest release and the package's changelog are this version.
    newest=$(grep -o '<release version="[^"]*"' "$meta" | head -1 | cut -d'"' -f2)
    [ "$newest" = "$version" ] || fail "newest release in the metainfo is $newest, the project is $version"
    top=$(gzip -dc "$share/doc/geodrill/changelog.gz" | head -1 | sed -n 's/^geodrill (\([^)]*\)).*/\1/p')
    [ "$top" = "$version" ] || fail "the changelog's newest entry is '$top', the project is $version"
    ;;
  *) fail "usage: installed_files_test.sh desktop|session|metainfo TREE VERSION" ;;
esac
