#!/usr/bin/env bash
# diedre-cli.exe under Wine beside the Linux diedre-cli: the same file of
# 1,000,000 generated cases through each, output to /dev/null, alternately,
# `rounds` times each (default 5); the medians and their ratio. Not a test.
#
#   bench/cli/wine.sh [linux-build] [windows-build] [rounds]
#
# linux-build defaults to build/gcc and windows-build to build/windows
# (scripts/builds.sh), both -O2 (RelWithDebInfo), so that the two compilers get the same options. The
# Windows time includes Wine's start of the program (about 0.05 to 0.2 s on
# a warm server), as a user of the .exe under Wine would see it.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/builds.sh
linux_build=${1:-$diedre_native_build}
windows_build=${2:-$diedre_windows_build}
rounds=${3:-5}
lines=1000000

cmake --build "$linux_build" --target diedre-cli bench_cli_cases >/dev/null
cmake --build "$windows_build" --target diedre-cli >/dev/null
linux_cli=$linux_build/cli/diedre-cli
windows_cli=$windows_build/cli/diedre-cli.exe
cases=$linux_build/bench/bench_cli_cases

. scripts/wine-env.sh
wine_env "$PWD/$windows_build/wine"
work=$(mktemp -d)
stop() {
  wine_stop
  rm -rf "$work"
}
trap stop EXIT
wine_start

"$cases" "$lines" >"$work/big.csv"
# The two must agree before their times mean anything.
"$linux_cli" --decimal=. <"$work/big.csv" >"$work/linux.out"
"$wine" "$windows_cli" --decimal=. <"$work/big.csv" >"$work/windows.out"
cmp -s "$work/linux.out" "$work/windows.out" || { echo "the two outputs differ" >&2; exit 1; }

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
t0=$(now); "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1; t1=$(now)
start_ns=$((t1 - t0))

processors=$(nproc)
echo "input: $lines lines, $(wc -c <"$work/big.csv") bytes, from a file; $rounds rounds each, alternately; median"
# With the default worker threads (one per processor, at most 8), then on one
# thread, where only the compiled code and the system calls differ.
for threads in default 1; do
  option=()
  [ "$threads" = default ] || option=(--threads="$threads")
  : >"$work/linux.times"
  : >"$work/windows.times"
  for ((r = 1; r <= rounds; r++)); do
    t0=$(now); "$linux_cli" --decimal=. "${option[@]}" <"$work/big.csv" >/dev/null; t1=$(now)
    echo $((t1 - t0)) >>"$work/linux.times"
    t0=$(now); "$wine" "$windows_cli" --decimal=. "${option[@]}" <"$work/big.csv" >/dev/null; t1=$(now)
    echo $((t1 - t0)) >>"$work/windows.times"
  done
  linux_ns=$(median <"$work/linux.times")
  windows_ns=$(median <"$work/windows.times")
  if [ "$threads" = default ]; then
    echo "worker threads: the default of each ($processors processors here)"
  else
    echo "worker threads: $threads (--threads=$threads)"
  fi
  awk -v n="$lines" -v l="$linux_ns" -v w="$windows_ns" 'BEGIN {
    printf "  Linux diedre-cli          %8.3f s  %10.0f lines/s\n", l / 1e9, n / (l / 1e9)
    printf "  diedre-cli.exe under Wine %8.3f s  %10.0f lines/s\n", w / 1e9, n / (w / 1e9)
    printf "  time ratio Wine / Linux: %.2f\n", w / l
  }'
done
awk -v s="$start_ns" 'BEGIN { printf "(a trivial Windows program under the same warm Wine server: %.3f s)\n", s / 1e9 }'
