#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the four spoken words in data/voices/ with espeak-ng's Hebrew voice
# and sox, as 8-bit unsigned mono Creative Voice Files at 11111 Hz (a rate the
# card's time constant gives exactly: 1000000 / (256 - 166)).
#
#   tools/make_voices.sh [OUT_DIR]      (default: data/voices beside this script)
#
# espeak-ng reads unpointed Hebrew poorly, so each word is given as phonemes.
# Replace the files with recordings of your own in the same format if you like.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/data/voices}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "make_voices: $tool is needed" >&2; exit 1; }
done
espeak-ng --voices=he | grep -q ' he ' || { echo "make_voices: espeak-ng has no Hebrew voice" >&2; exit 1; }

# file  word  phonemes
words=(
  "tov      טוב    t'ov"
  "gnehedar נהדר   nehed'aQ"
  "gmezuyan מצוין  metsuj'an"
  "taut     טעות   ta?'ut"
)

for entry in "${words[@]}"; do
  read -r name word phonemes <<<"$entry"
  espeak-ng -v he -s 135 -p 55 -w "$tmp/$name.wav" "[[$phonemes]]"
  # Trim the synthesiser's silence at both ends, take off rumble, make it
  # loud, and leave a short breath of silence around the word.
  sox "$tmp/$name.wav" -r 11111 -c 1 -b 8 -e unsigned-integer "$out/$name.voc" \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
    highpass 80 norm -8 compand 0.02,0.2 -60,-60,-30,-12,0,-3 -4 -90 0.05 norm -1 pad 0.05 0.1
  secs=$(sox "$out/$name.voc" -n stat 2>&1 | awk '/^Length/ {print $3}')
  echo "$out/$name.voc: $word, $secs s"
done
