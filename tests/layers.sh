#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Holds the includes of src/ to the layers, each of which may include only
# what lies below it:
#
#   app > chapters > quiz > screen, sound > soundcard > dos > platform
#
# screen and sound stand side by side and include neither each other.
# report/ (the class report, its command in report/cli/ and its page in
# report/web/) stands apart: it reads record files, not the drill, and
# includes only its own folder, record/, chapters/kinds.h, platform/utf8.h
# and platform/grade.h (both header only); nothing includes it. record/ (the record file's format:
# its columns, its CSV) lies under both app and report and includes nothing
# of the project's. The backends (backends/<name>/) are plug-ins:
# they include dos and platform, and only app includes them. soundcard/private/ is for soundcard alone. SDL and
# emscripten headers are included in src/backends/ only.
#
# Usage: layers.sh SRC_DIR. Prints every include that breaks a rule; fails if any.
set -euo pipefail
src=${1:?usage: layers.sh SRC_DIR}
[ -d "$src" ] || { echo "layers: no folder $src" >&2; exit 2; }

rank() {
  case $1 in
    platform) echo 0 ;;
    dos) echo 1 ;;
    soundcard) echo 2 ;;
    screen | sound) echo 3 ;;
    quiz) echo 4 ;;
    chapters) echo 5 ;;
    app) echo 6 ;;
    report) echo 7 ;;
    record) echo 8 ;;  # its rules are its own, in allowed()
    *) echo -1 ;;
  esac
}

# The layer a path inside src/ belongs to: its folder, backends/<name> for a backend.
layer_of() {
  case $1 in
    backends/*/*) cut -d/ -f1-2 <<<"$1" ;;
    */*) cut -d/ -f1 <<<"$1" ;;
    *) echo "" ;;
  esac
}

allowed() {  # from-layer to-path
  local from=$1 path=$2 to
  to=$(layer_of "$path")
  [ -n "$to" ] || return 1
  if [[ $path == soundcard/private/* && $from != soundcard ]]; then return 1; fi
  [ "$from" = "$to" ] && return 0
  if [ "$from" = report ]; then
    [[ $to == record || $path == chapters/kinds.h || $path == platform/utf8.h ||
      $path == platform/grade.h ]]
    return
  fi
  if [ "$from" = record ]; then return 1; fi
  if [ "$to" = record ]; then [ "$from" = app ]; return; fi
  [ "$to" = report ] && return 1
  if [[ $to == backends/* ]]; then [ "$from" = app ]; return; fi
  if [[ $from == backends/* ]]; then [[ $to == dos || $to == platform ]]; return; fi
  local rf rt
  rf=$(rank "$from")
  rt=$(rank "$to")
  [ "$rf" -ge 0 ] && [ "$rt" -ge 0 ] && [ "$rt" -lt "$rf" ]
}

bad=0
files=0
while IFS= read -r -d '' f; do
  rel=${f#"$src"/}
  from=$(layer_of "$rel")
  files=$((files + 1))
  if [ -z "$from" ] || { [[ $from != backends/* ]] && [ "$(rank "$from")" -lt 0 ]; }; then
    echo "layers: $rel lies in no layer" >&2
    bad=1
    continue
  fi
  while IFS=: read -r line text; do
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      path=${BASH_REMATCH[1]}
      if ! allowed "$from" "$path"; then
        echo "layers: $rel:$line: $from may not include \"$path\"" >&2
        bad=1
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL[^\>]*|emscripten[^\>]*)\> ]]; then
      if [[ $from != backends/* ]]; then
        echo "layers: $rel:$line: only src/backends/ includes <${BASH_REMATCH[1]}>" >&2
        bad=1
      fi
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$f" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

[ "$files" -gt 0 ] || { echo "layers: no sources under $src" >&2; exit 2; }
[ "$bad" -eq 0 ] && echo "layers: $files sources, every include goes downward"
exit "$bad"
