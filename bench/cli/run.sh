#!/usr/bin/env bash
# diedre-cli's batch throughput beside the same job in plain double, and its
# peak memory for 10^4 and 10^6 lines.
#
#   bench/cli/run.sh [build-dir] [rounds] [diedre-cli options...]
#
# e.g. bench/cli/run.sh build/release 9 --threads=1 for one worker thread.
# build-dir defaults to build/release (configured with the release preset if
# it is not there yet); build/soft-release is configured here too, as the
# release preset with the extended arithmetic on the software engine
# (-DDIEDRE_EXTENDED_ENGINE=soft). Any other build-dir should be an optimised (Release) build with the
# benchmarks on. The two programs run alternately, `rounds` times each
# (default 5), on the same generated file of 1,000,000 cases, output to
# /dev/null; the median time of each gives its lines per second.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
options=("$@")
lines=1000000

if [ ! -f "$build/CMakeCache.txt" ]; then
  if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
  elif [ "$build" = build/soft-release ]; then
    cmake --preset release -B build/soft-release -DDIEDRE_EXTENDED_ENGINE=soft -DDIEDRE_BUILD_GUI=OFF >/dev/null
  else
    echo "no CMake build in $build" >&2
    exit 2
  fi
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$type" != Release ]; then
  echo "warning: $build is a '$type' build; the figures are for Release" >&2
fi
cmake --build "$build" --target diedre-cli bench_cli_cases bench_cli_plain >/dev/null

cli=$build/cli/diedre-cli
plain=$build/bench/bench_cli_plain
cases=$build/bench/bench_cli_cases
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cases" "$lines" >"$work/big.csv"
"$cases" 10000 >"$work/small.csv"

# Both answer every line, and mostly the same angle to the last digits or so.
"$cli" --decimal=. "${options[@]}" <"$work/big.csv" >"$work/cli.out"
"$plain" <"$work/big.csv" >"$work/plain.out"
[ "$(wc -l <"$work/cli.out")" -eq "$lines" ] || { echo "diedre-cli: wrong line count" >&2; exit 1; }
[ "$(wc -l <"$work/plain.out")" -eq "$lines" ] || { echo "plain: wrong line count" >&2; exit 1; }
same=$(paste -d' ' "$work/cli.out" "$work/plain.out" | awk '$1 == $2' | wc -l)

now() { date +%s%N; }
load=$(cut -d' ' -f1-3 /proc/loadavg)
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$work/cli.times"
: >"$work/plain.times"
for ((r = 1; r <= rounds; r++)); do
  t0=$(now); "$cli" --decimal=. "${options[@]}" <"$work/big.csv" >/dev/null; t1=$(now)
  echo $((t1 - t0)) >>"$work/cli.times"
  t0=$(now); "$plain" <"$work/big.csv" >/dev/null; t1=$(now)
  echo $((t1 - t0)) >>"$work/plain.times"
done
cli_ns=$(median <"$work/cli.times")
plain_ns=$(median <"$work/plain.times")

peak_kb() {  # program, input, options...
  local program=$1 input=$2
  shift 2
  /usr/bin/time -v "$program" "$@" <"$input" 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p'
}

echo "input: $lines lines, $(wc -c <"$work/big.csv") bytes; $rounds rounds each, alternately; median"
processors=$(nproc)
echo "diedre-cli options: ${options[*]:-none} (default threads: one per processor, at most 8; $processors processors here); load average before: $load"
# The goal: 2.5 or more on the x87 engine, 2.0 or more on the software one.
engine=$(sed -n 's/^DIEDRE_EXTENDED_ENGINE:[A-Z]*=//p' "$build/CMakeCache.txt")
goal=2.5
[ "$engine" = soft ] && goal=2.0
echo "extended engine: ${engine:-x87}"
awk -v n="$lines" -v c="$cli_ns" -v p="$plain_ns" -v goal="$goal" 'BEGIN {
  printf "diedre-cli    %8.3f s  %10.0f lines/s  %6.0f ns/line\n", c / 1e9, n / (c / 1e9), c / n
  printf "plain double  %8.3f s  %10.0f lines/s  %6.0f ns/line\n", p / 1e9, n / (p / 1e9), p / n
  printf "throughput ratio diedre-cli / plain double: %.2f (target: %s or more)\n", p / c, goal
}'
echo "same text as plain double on $same of $lines lines"
cli_small=$(peak_kb "$cli" "$work/small.csv" --decimal=. "${options[@]}")
cli_big=$(peak_kb "$cli" "$work/big.csv" --decimal=. "${options[@]}")
plain_small=$(peak_kb "$plain" "$work/small.csv")
plain_big=$(peak_kb "$plain" "$work/big.csv")
echo "peak RSS, diedre-cli:   10^4 lines $cli_small kB, 10^6 lines $cli_big kB"
echo "peak RSS, plain double: 10^4 lines $plain_small kB, 10^6 lines $plain_big kB"
