#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# installed_files_test.sh desktop|session|metainfo|readme TREE VERSION
# Validates the installed desktop entry, the lab's X session entry or the
# AppStream metainfo under TREE/usr (exit 77, a skip, only when the validator
# is not installed), or that every relative link of the installed README
# opens a file of the installed tree.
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
    # The name the title screen and the window give the program.
    grep -qx 'Name=גאומטון' "$entry" || fail "the entry's Hebrew name is not גאומטון"
    grep -qx 'Categories=Education;Math;' "$entry" || fail "the entry is not under Education and Math"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for s in 16 32 48 64 128 256; do
      [ -f "$share/icons/hicolor/${s}x$s/apps/$icon.png" ] || fail "no ${s}x$s icon named $icon"
    done
    svg=$share/icons/hicolor/scalable/apps/$icon.svg
    [ -f "$svg" ] || fail "no scalable icon named $icon"
    if command -v xmllint >/dev/null; then xmllint --noout "$svg" || fail "the scalable icon is not XML"; fi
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
    grep -qF '<name xml:lang="he">גאומטון</name>' "$meta" || fail "the metainfo's Hebrew name is not גאומטון"
    [ -f "$share/applications/$id.desktop" ] || fail "the launchable is not installed"
    # The newest release and the package's changelog are this version.
    newest=$(grep -o '<release version="[^"]*"' "$meta" | head -1 | cut -d'"' -f2)
    [ "$newest" = "$version" ] || fail "newest release in the metainfo is $newest, the project is $version"
    top=$(gzip -dc "$share/doc/geodrill/changelog.gz" | head -1 | sed -n 's/^geodrill (\([^)]*\)).*/\1/p')
    [ "$top" = "$version" ] || fail "the changelog's newest entry is '$top', the project is $version"
    ;;
  readme)
    doc=$share/doc/geodrill
    [ -f "$doc/README.md" ] || fail "no README installed in $doc"
    # Markdown links and images, and HTML src/href attributes; not web
    # addresses, not a link within the page.
    links=$( { grep -oE '\]\([^) ]+' "$doc/README.md" | cut -c3-
               grep -oE '(src|href)="[^"]+"' "$doc/README.md" | cut -d'"' -f2; } |
      sed 's/#.*//' | grep -vE '^([a-z]+:|$)' | sort -u || true)
    [ -n "$links" ] || echo "the README links to no file"
    missing=0
    while IFS= read -r link; do
      [ -n "$link" ] || continue
      [ -e "$doc/$link" ] || { echo "the installed README links to $link, which is not installed"; missing=1; }
    done <<<"$links"
    [ $missing = 0 ] || exit 1
    echo "$(wc -l <<<"$links") relative links of the installed README, each installed"
    ;;
  *) fail "usage: installed_files_test.sh desktop|session|metainfo|readme TREE VERSION" ;;
esac
