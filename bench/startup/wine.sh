#!/usr/bin/env bash
# Start to first paint of the Windows window under Wine: under an Xvfb, a
# Wine prefix and a Wine desktop of their own (the window tests' runner), the
# probe starts diedre.exe, waits until its picture is on the screen, closes
# it, and does so again; one warm-up run, then the median and the range.
#
#   bench/startup/wine.sh [build-dir] [runs]     (defaults: build/windows, 21)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/windows}
runs=${2:-21}
cmake --build "$build" --target diedre wine_startup_probe >/dev/null
export DIEDRE_GUI_WINEPREFIX=$PWD/$build/wine-gui
out=$(mktemp)
trap 'rm -f "$out"' EXIT
tests/win32/window/run_under_xvfb.sh "$build/bench/wine_startup_probe.exe" "@$PWD/$build/diedre.exe" $((runs + 1)) \
  | tr -d '\r' | grep -E '^[0-9.]+$' >"$out"
tail -n +2 "$out" | sort -n | awk -v n="$runs" '{v[NR]=$1} END {
  m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2
  printf "diedre.exe under Wine, start to first paint: median %.1f ms, range %.1f to %.1f ms (%d runs after one warm-up)\n", m, v[1], v[NR], NR
}'
