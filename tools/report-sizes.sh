#!/usr/bin/env bash
# Prints the size of each program against its limit in tools/size-limits.txt, each found in the first of
# the given folders that holds it (default build/dist, then build/win/setup for the size probes); for the
# setup programs also the room left below the limit, and last how much of its room the page has taken.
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
  [[ "$program" == Nestwork-Setup-earlier-page.exe ]] && line+=", carrying the page the limits were set for"
  [[ "$program" == Nestwork-Setup-double-page.exe ]] && line+=", carrying a test page of twice that page's size"
  echo "$line"
done < tools/size-limits.txt
# How much of the room the page has taken: its size now against twice the earlier page's.
page_bytes() { (cd "$1" && grep -v -e '^#' -e '^[[:space:]]*$' tools/page-files.txt | sed 's#^#app/#' | xargs cat | wc -c); }
earlier=build/win/setup/earlier-page/page
if [[ -f "$earlier/tools/page-files.txt" ]]; then
  now=$(page_bytes .)
  was=$(page_bytes "$earlier")
  echo "the page: $now bytes, of the $((2 * was)) bytes (twice the $was it had) the setup program has room for"
fi
