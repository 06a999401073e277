#!/usr/bin/env bash
# The companion on Node against the native one on the same 10^6 seeded batch
# lines (tests/e2e/cli/cli_cases.py), output to /dev/null: the wall
# time of each, alternating, 3 runs each, the best kept; the native one with
# its default threads and with one thread, as the Node one has; and, when the
# soft preset's build is there, the native one with the same software
# extended unit as the WebAssembly one, on one thread.
#
#   bench/web/node_throughput.sh [native-build] [wasm-build] [lines] [soft-build]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/builds.sh
native=${1:-$diedre_native_build}/cli/diedre-cli
companion=${2:-$diedre_wasm_build}/cli/diedre-cli.js
lines=${3:-1000000}
soft=${4:-$diedre_soft_build}/cli/diedre-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 tests/e2e/cli/cli_cases.py 20261225 "$lines" . >"$work/cases.txt"
best() { sort -n | head -1; }
time_of() {
  local start end
  start=$(date +%s%N)
  "$@" --decimal=. <"$work/cases.txt" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
: >"$work/native" ; : >"$work/native1" ; : >"$work/node" ; : >"$work/soft"
for _ in 1 2 3; do
  time_of "$native" >>"$work/native"
  time_of "$native" --threads=1 >>"$work/native1"
  time_of node "$companion" >>"$work/node"
  [ -x "$soft" ] && time_of "$soft" --threads=1 >>"$work/soft"
done
n=$(best <"$work/native"); n1=$(best <"$work/native1"); w=$(best <"$work/node")
echo "$lines lines: native $n ms ($(nproc) processors), native on one thread $n1 ms, Node $w ms ($(node --version))"
if [ -s "$work/soft" ]; then
  s=$(best <"$work/soft")
  awk -v s="$s" -v w="$w" 'BEGIN { printf "native with the software unit, one thread: %d ms; Node is %.1fx slower than it\n", s, w / s }'
fi
awk -v l="$lines" -v n="$n" -v n1="$n1" -v w="$w" 'BEGIN {
  printf "lines per second: native %.0f, native one thread %.0f, Node %.0f; Node is %.1fx slower than one native thread\n",
    l / n * 1000, l / n1 * 1000, l / w * 1000, w / n1 }'
