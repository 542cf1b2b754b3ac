#!/usr/bin/env bash
# Runs every benchmark once (as `make bench` does) and records the output, with the machine it ran on,
# in docs/benchmarks.md. Usage: tools/record-benchmarks.sh (after make).
set -euo pipefail
cd "$(dirname "$0")/.."

doc=docs/benchmarks.md
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The load average (1, 5 and 15 minutes) as each benchmark starts and ends: the machine is shared.
load() { cut -d' ' -f1-3 /proc/loadavg; }
benches=(bench/*.bench.js)
for b in "${benches[@]}"; do
  echo "== $b" >&2
  load > "$tmp/$(basename "$b").load"
  node "$b" | tee "$tmp/$(basename "$b").out" >&2
  load >> "$tmp/$(basename "$b").load"
done

cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
threads=$(nproc)
mem=$(free -g | awk '/^Mem:/ {print $2 " GiB"}')
os=$(. /etc/os-release && echo "$PRETTY_NAME")
{
  echo '# Benchmarks'
  echo
  echo "One run of every benchmark of \`make bench\` at commit $(git rev-parse --short HEAD), recorded with"
  echo "\`tools/record-benchmarks.sh\` on $(date -u +%Y-%m-%d)."
  echo
  echo '| Machine | |'
  echo '|---|---|'
  echo "| CPU | $cpu, $threads threads |"
  echo "| memory | $mem |"
  echo "| system | $os, Linux $(uname -r) |"
  echo "| Node | $(node --version) |"
  echo "| chromium | $(chromium --version 2>/dev/null | head -1) |"
  echo "| Wine | $(/usr/lib/wine/wine64 --version) |"
  echo "| compiler | $(x86_64-w64-mingw32-g++-posix --version | head -1) |"
  echo
  echo 'Other work ran on the machine at the same time, so single numbers can be noisy; the medians are what'
  echo 'to compare.'
  for b in "${benches[@]}"; do
    echo
    echo "## $(basename "$b")"
    echo
    { read -r before; read -r after; } < "$tmp/$(basename "$b").load"
    echo "Load average (1, 5, 15 min) on $threads threads: $before at the start, $after at the end."
    echo
    case "$b" in
      *windows.bench.js)
        echo 'The Windows programs under Wine, in a fresh prefix per run with its Wine session already up and'
        echo 'one window shown. Times are wall-clock, as a user would wait, and include starting the Wine'
        echo 'processes: "the empty program" is that cost alone for a program that loads what the launcher'
        echo 'loads, "one window" that of a program that shows one window as the setup program does and closes'
        echo 'it. The browser is a stand-in that only notes the moment Wine starts it. The test prefixes have'
        echo 'Wine manage no windows (Managed = N); without that, Wine waits about 2 s after a window closes'
        echo 'when no window manager runs.'
        echo
        cat "$tmp/$(basename "$b").out"
        ;;
      *storage.bench.js)
        echo 'Plans too big for local storage go to IndexedDB. The floors are what the browser itself needs at'
        echo 'the least: JSON.stringify for the main thread of a save; JSON.stringify and one IndexedDB put of'
        echo 'the whole text for a save to be written; one get, JSON.parse and the model'"'"'s normaliser (which'
        echo 'checks every stored id) for a start-up. Targets at 100,000 entries: the main-thread part of a save'
        echo 'within 1.5× (serialising once and handing the database one copy), written within 1.2× of the put,'
        echo 'and what the plan adds to start-up within 1.3× of the read. The page-hide write cuts the text'
        echo 'into pieces that a closing window does not lose; that costs the next start-up more. The page of'
        echo 'bench/earlier-commit.txt is measured the same way in the same run, its rows marked "earlier".'
        echo
        echo '```'
        cat "$tmp/$(basename "$b").out"
        echo '```'
        ;;
      *)
        echo '```'
        cat "$tmp/$(basename "$b").out"
        echo '```'
        ;;
    esac
  done
} > "$doc"
echo "wrote $doc" >&2
