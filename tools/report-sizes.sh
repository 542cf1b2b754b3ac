#!/usr/bin/env bash
# Prints the size of each program against its limit in tools/size-limits.txt, each found in the first of
# the given folders that holds it (default build/dist, then build/win/setup for the size probe); for the
# setup programs also the room left below the limit.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=("$@")
((${#folders[@]})) || folders=(build/dist build/win/setup)

while read -r program limit; do
  [[ -z "$program" || "$program" == \#* ]] && continue
  file=""
  for folder in "${folders[@]}"; do
    [[ -f "$folder/$program" ]] && { file="$folder/$program"; break; }
  done
  [[ -n "$file" ]] || continue
  size=$(stat -c %s "$file")
  verdict="within"
  ((size <= limit)) || verdict="OVER"
  line=$(printf '%-30s %8d bytes, %s the limit of %d' "$program" "$size" "$verdict" "$limit")
  if [[ "$program" == Nestwork-Setup*.exe ]] && ((size <= limit)); then
    line+=" ($((limit - size)) bytes of room left)"
  fi
  [[ "$program" == Nestwork-Setup-double-page.exe ]] && line+=", carrying a test page of twice the page's size"
  echo "$line"
done < tools/size-limits.txt
