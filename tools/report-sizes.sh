#!/usr/bin/env bash
# Prints the size of each program in the given folder (default build/dist) against its limit in
# tools/size-limits.txt; for the setup program also the room left for its payload (the page) to grow.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=${1:-build/dist}

while read -r program limit; do
  [[ -z "$program" || "$program" == \#* ]] && continue
  file="$dist/$program"
  [[ -f "$file" ]] || continue
  size=$(stat -c %s "$file")
  verdict="within"
  ((size <= limit)) || verdict="OVER"
  line=$(printf '%-22s %8d bytes, %s the limit of %d' "$program" "$size" "$verdict" "$limit")
  if [[ "$program" == Nestwork-Setup.exe ]] && ((size <= limit)); then
    line+=" ($((limit - size)) bytes of room left for the payload)"
  fi
  echo "$line"
done < tools/size-limits.txt
