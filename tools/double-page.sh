#!/usr/bin/env bash
# Makes a test page of twice the page's size, for the size report only: each page file followed by a
# copy of itself with its letters rotated by 13 (ROT13). The copy compresses as well as the file on its
# own but finds nothing of the file to refer back to, so the page grows as by new text, never by repeats.
#   tools/double-page.sh <app folder> <output folder> <page file>...
set -euo pipefail
app=$1 out=$2
shift 2
for f in "$@"; do
  mkdir -p "$out/$(dirname "$f")"
  { cat "$app/$f"; tr 'A-Za-z' 'N-ZA-Mn-za-m' < "$app/$f"; } > "$out/$f"
done
