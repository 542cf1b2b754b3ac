#!/usr/bin/env bash
# make demo: installs the built product into a Wine prefix under build/demo and opens it through the
# real launcher in a chromium app window (on $DISPLAY when there is one). See tools/demo.js.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node tools/demo.js "$@"
