#!/usr/bin/env bash
# Two builds of diedre-cli beside each other and beside plain double, on the
# benchmark's input: before and after a change, alternately in one run.
#
#   bench/cli/compare.sh BEFORE-CLI AFTER-CLI [build-dir] [rounds] [diedre-cli options...]
#
# e.g. bench/cli/compare.sh /tmp/cli-before build/release/cli/diedre-cli build/release 9 --threads=1
# build-dir (default build/release) gives the case generator and the plain
# double program. The three run in turn, `rounds` times each (default 7), on
# the same file of 1,000,000 lines, output to /dev/null; the medians are
# compared. Both builds must print the same bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -ge 2 ] || { sed -n '2,12p' "$0"; exit 2; }
before=$1 after=$2
build=${3:-build/release}
rounds=${4:-7}
shift $(($# < 4 ? $# : 4))
options=("$@")
lines=1000000
cmake --build "$build" --target bench_cli_cases bench_cli_plain >/dev/null
plain=$build/bench/bench_cli_plain
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_cli_cases" "$lines" >"$work/big.csv"
"$before" --decimal=. "${options[@]}" <"$work/big.csv" >"$work/before.out"
"$after" --decimal=. "${options[@]}" <"$work/big.csv" >"$work/after.out"
cmp -s "$work/before.out" "$work/after.out" || { echo "compare.sh: the two builds differ" >&2; exit 1; }
now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 1; r <= rounds; r++)); do
  t0=$(now); "$before" --decimal=. "${options[@]}" <"$work/big.csv" >/dev/null; t1=$(now)
  echo $((t1 - t0)) >>"$work/before.times"
  t0=$(now); "$after" --decimal=. "${options[@]}" <"$work/big.csv" >/dev/null; t1=$(now)
  echo $((t1 - t0)) >>"$work/after.times"
  t0=$(now); "$plain" <"$work/big.csv" >/dev/null; t1=$(now)
  echo $((t1 - t0)) >>"$work/plain.times"
done
b=$(median <"$work/before.times") a=$(median <"$work/after.times") p=$(median <"$work/plain.times")
spread() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.0f-%.0f", v[1] / n, v[NR] / n }' n="$lines"; }
echo "input: $lines lines; $rounds rounds each, in turn; median (range) ns/line; load before: $load"
echo "same bytes from both builds"
awk -v n="$lines" -v b="$b" -v a="$a" -v p="$p" -v rb="$(spread "$work/before.times")" \
    -v ra="$(spread "$work/after.times")" -v rp="$(spread "$work/plain.times")" 'BEGIN {
  printf "before        %6.0f ns/line (%s)  ratio to plain double %.2f\n", b / n, rb, p / b
  printf "after         %6.0f ns/line (%s)  ratio to plain double %.2f\n", a / n, ra, p / a
  printf "plain double  %6.0f ns/line (%s)\n", p / n, rp
  printf "after / before: %.3f\n", a / b
}'
