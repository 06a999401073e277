#!/usr/bin/env bash
# Start-up cost of the window beside a bare Qt 6 window with the same
# controls: time from process start to the first painted frame, and peak
# memory (maximum resident set), under an Xvfb of our own, the two programs
# alternating, several runs, medians. The programs run under a French locale
# (BENCH_LC_ALL picks another), so that the window loads Qt's French
# catalogue as a French user's does.
#
#   bench/startup/run.sh [build-dir] [runs]      (defaults: build/release, 21)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
runs=${2:-21}

program=$build/diedre
[ -f "$program" ] && [ -x "$program" ] || program=$build/bin/diedre
probe=$build/bench/startup_probe
bare=$build/bench/startup_bare_window
for f in "$program" "$probe" "$bare"; do
  [ -x "$f" ] || { echo "missing $f (build with DIEDRE_BUILD_BENCH=ON first)" >&2; exit 1; }
done

# A private X server and a scratch folder $work, both gone when this ends.
. scripts/xvfb.sh
trap xvfb_stop EXIT
xvfb_start
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
locale=${BENCH_LC_ALL:-fr_FR.UTF-8}
run() { LC_ALL="$locale" "$probe" "$@"; }

# One warm-up run of each: the first start reads fonts and libraries from disk.
run "$program" >/dev/null 2>&1
run "$bare" >/dev/null 2>&1
for i in $(seq 1 "$runs"); do
  run "$program" 2>/dev/null >>"$work/diedre.txt"
  run "$bare" 2>/dev/null >>"$work/bare.txt"
done

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
d_ms=$(cut -d' ' -f1 "$work/diedre.txt" | median)
b_ms=$(cut -d' ' -f1 "$work/bare.txt" | median)
d_kb=$(cut -d' ' -f2 "$work/diedre.txt" | median)
b_kb=$(cut -d' ' -f2 "$work/bare.txt" | median)
awk -v dm="$d_ms" -v bm="$b_ms" -v dk="$d_kb" -v bk="$b_kb" -v n="$runs" -v loc="$locale" 'BEGIN {
  printf "runs: %d each, alternating, medians, LC_ALL=%s\n", n, loc
  printf "%-22s %12s %14s\n", "", "first frame", "peak memory"
  printf "%-22s %9.1f ms %11d kB\n", "diedre", dm, dk
  printf "%-22s %9.1f ms %11d kB\n", "bare Qt window", bm, bk
  printf "%-22s %11.2fx %13.2fx   (target: 1.10x or less)\n", "ratio", dm / bm, dk / bk
  exit !((dm / bm) <= 1.1 && (dk / bk) <= 1.1)
}'
