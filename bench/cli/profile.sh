#!/usr/bin/env bash
# Where diedre-cli spends its time on the benchmark's cases: perf's flat
# profile (self time per function) over 200,000 generated lines.
#
#   bench/cli/profile.sh [build-dir] [lines]
#
# build-dir defaults to build/release and should be an optimised build.
# Needs perf (linux-perf); falls back to valgrind --tool=callgrind
# (instruction counts, slower) when perf cannot record here.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
lines=${2:-200000}
[ -f "$build/CMakeCache.txt" ] || { echo "no CMake build in $build (run bench/cli/run.sh first)" >&2; exit 2; }
cmake --build "$build" --target diedre-cli bench_cli_cases >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_cli_cases" "$lines" >"$work/cases.csv"

if perf record -q -o "$work/perf.data" "$build/cli/diedre-cli" --decimal=. \
     <"$work/cases.csv" >/dev/null 2>"$work/perf.err"; then
  echo "perf: self time per function, $lines lines"
  perf report -i "$work/perf.data" --no-children --stdio --sort symbol 2>/dev/null |
    grep -E '^ +[0-9.]+%' | sed 's/ *- *- *$//' | head -25
else
  echo "perf cannot record here ($(head -1 "$work/perf.err")); callgrind instead"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$build/cli/diedre-cli" \
    --decimal=. <"$work/cases.csv" >/dev/null 2>/dev/null
  callgrind_annotate "$work/cg.out" 2>/dev/null | sed -n '/file:function/,$p' | head -25
fi
