#!/usr/bin/env bash
# Checks the page files of tools/page-files.txt (UTF-8 without BOM, line feeds only, index.html loading
# the listed style sheets and scripts in the listed order) and stages them as installed into build/dist/app.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(grep -v -e '^#' -e '^[[:space:]]*$' tools/page-files.txt)
status=0
for f in "${files[@]}"; do
  p="app/$f"
  if [[ ! -f "$p" ]]; then echo "missing page file: $p"; status=1; continue; fi
  if [[ $(head -c3 "$p" | od -An -tx1 | tr -d ' ') == efbbbf ]]; then echo "$p starts with a byte-order mark"; status=1; fi
  if grep -q $'\r' "$p"; then echo "$p holds carriage returns"; status=1; fi
  if ! iconv -f UTF-8 -t UTF-8 "$p" >/dev/null 2>&1; then echo "$p is not valid UTF-8"; status=1; fi
done

listed=$(printf '%s\n' "${files[@]}" | grep -E '\.(css|js)$' || true)
loaded=$(grep -oE '<(link rel="stylesheet"|script) (href|src)="[^"]+"' app/index.html | sed -E 's/.*"([^"]+)"$/\1/' || true)
if [[ "$listed" != "$loaded" ]]; then
  echo "app/index.html does not load the style sheets and scripts of tools/page-files.txt in their order:"
  diff <(echo "$listed") <(echo "$loaded") || true
  status=1
fi
((status == 0)) || exit 1

rm -rf build/dist/app
for f in "${files[@]}"; do
  mkdir -p "build/dist/app/$(dirname "$f")"
  cp "app/$f" "build/dist/app/$f"
done
echo "page: ${#files[@]} files in build/dist/app"
