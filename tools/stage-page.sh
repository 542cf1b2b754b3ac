#!/usr/bin/env bash
# Checks the page files (UTF-8 without BOM, line feeds only) and stages them as installed into build/dist/app.
set -euo pipefail
cd "$(dirname "$0")/.."

files=(index.html manifest.webmanifest assets/mark.svg assets/theme.css assets/planner.css
       assets/planner.js assets/templates.js assets/tree-model.js)
status=0
for f in "${files[@]}"; do
  p="app/$f"
  if [[ ! -f "$p" ]]; then echo "missing page file: $p"; status=1; continue; fi
  if [[ $(head -c3 "$p" | od -An -tx1 | tr -d ' ') == efbbbf ]]; then echo "$p starts with a byte-order mark"; status=1; fi
  if grep -q $'\r' "$p"; then echo "$p holds carriage returns"; status=1; fi
  if ! iconv -f UTF-8 -t UTF-8 "$p" >/dev/null 2>&1; then echo "$p is not valid UTF-8"; status=1; fi
done
((status == 0)) || exit 1

rm -rf build/dist/app
mkdir -p build/dist/app/assets
for f in "${files[@]}"; do cp "app/$f" "build/dist/app/$f"; done
echo "page: ${#files[@]} files in build/dist/app"
