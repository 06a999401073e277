#!/usr/bin/env bash
# The software extended unit against the x87, operation by operation, at a
# size no test run can afford: add, sub, mul, div and sqrt (result and flags,
# bit for bit), both comparisons (order and flags) and the loads of doubles
# and of integers, each on OPS seeded operand pairs, split over JOBS
# processes, each with a seed of its own. Each process stops at its first
# difference and prints the operands in hex. With --atan, the arctangent
# against GNU MPFR on ATAN pairs as well, with the x87's FPATAN measured on
# the same pairs: how often it gives the correctly rounded value, and its
# worst distance from it in units in the last place.
#
#   bench/soft_engine/check.sh [--ops N] [--atan N] [--jobs J] [--seed S] [build-dir]
#
#   --ops N     operand pairs for each operation (default 100000000); 0: none
#   --atan N    arctangent pairs (default 0: none)
#   --jobs J    processes in parallel (default 8)
#   --seed S    the first seed; process k runs seed S + k (default: the one
#               seed rule of scripts/seed.sh, DIEDRE_SWEEP_SEED, else a new one)
#   build-dir   an x87-engine build with the sweeps (default
#               build/bench-core-check, configured here as bench/core/run.sh
#               configures it)
#
# Not a test and not run by CI: the test command runs the same sweep at its
# CI size (sweep_tests, SoftEngineSweep.*). The logs stay in the build folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

ops=100000000
atan=0
jobs=8
seed=
build=build/bench-core-check
while [ $# -gt 0 ]; do
  case "$1" in
    --ops) ops="$2"; shift ;;
    --atan) atan="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --seed) seed="$2"; shift ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    -*) echo "check.sh: unknown option $1" >&2; exit 2 ;;
    *) build="$1" ;;
  esac
  shift
done

if [ -z "$seed" ]; then
  . scripts/seed.sh
  seed=$(chosen_seed DIEDRE_SWEEP_SEED)
  [ -n "$seed" ] || seed=$(new_seed)
fi
seed=$((seed))  # 0x hex or decimal, as a number

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDIEDRE_BUILD_GUI=OFF -DDIEDRE_BUILD_BENCH=OFF -DDIEDRE_BUILD_TESTS=ON >/dev/null
engine=$(sed -n 's/^DIEDRE_EXTENDED_ENGINE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$engine" != x87 ]; then
  echo "check.sh: $build is built with the '$engine' engine; the reference is the x87's" >&2
  exit 2
fi
cmake --build "$build" --target sweep_tests -j 4 >/dev/null
exe=$build/tests/sweeps/sweep_tests
logs=$build/soft-engine-check
rm -rf "$logs"
mkdir -p "$logs"

# One process runs DIEDRE_SWEEP_CASES cases: 4 pairs of each arithmetic
# operation, of each comparison and of each load per case, one arctangent
# pair per case.
run_part() {  # name filter pairs-per-case total
  local name=$1 filter=$2 per_case=$3 total=$4
  local cases=$(( (total + per_case * jobs - 1) / (per_case * jobs) ))
  echo "check.sh: $name, $total pairs in $jobs processes of $cases cases, seeds $(printf '0x%X' "$seed") to $(printf '0x%X' $((seed + jobs - 1)))"
  local start pids=() k
  start=$(date +%s.%N)
  for ((k = 0; k < jobs; k++)); do
    DIEDRE_SWEEP_SEED=$(printf '0x%X' $((seed + k))) DIEDRE_SWEEP_CASES=$cases DIEDRE_SWEEP_STOP_AT_FIRST=1 \
      "$exe" --gtest_filter="$filter" >"$logs/$name-$k.log" 2>&1 &
    pids+=($!)
  done
  local failed=0
  for k in "${!pids[@]}"; do
    if ! wait "${pids[$k]}"; then
      failed=1
      echo "!! $name: seed $(printf '0x%X' $((seed + k))) FAILED (log: $logs/$name-$k.log); replay:"
      echo "   DIEDRE_SWEEP_SEED=$(printf '0x%X' $((seed + k))) DIEDRE_SWEEP_CASES=$cases $exe --gtest_filter='$filter'"
      grep -E '^(add|sub|mul|div|sqrt|quiet compare|signalling compare|load |atan2).*[=0-9]' "$logs/$name-$k.log" | head -n 3 || true
    fi
  done
  awk -v a="$start" -v b="$(date +%s.%N)" -v n="$name" 'BEGIN { printf "check.sh: %s took %.1f s\n", n, b - a }'
  return $failed
}

status=0
if [ "$ops" -gt 0 ]; then
  run_part arithmetic 'SoftEngineSweep.ArithmeticMatchesTheX87BitForBitWithFlags:SoftEngineSweep.ComparisonsAndLoadsMatchTheX87' 4 "$ops" || status=1
  python3 - "$logs"/arithmetic-*.log <<'PY'
import re, sys
cases, bad, pairs, differ = {}, {}, 0, 0
for name in sys.argv[1:]:
    for line in open(name):
        m = re.match(r"  (add|sub|mul|div|sqrt) +(\d+) cases  (\d+) mismatches", line)
        if m:
            cases[m[1]] = cases.get(m[1], 0) + int(m[2])
            bad[m[1]] = bad.get(m[1], 0) + int(m[3])
        m = re.match(r"soft comparisons and loads.*: (\d+) cases, .* (\d+) mismatches", line)
        if m:
            pairs += int(m[1])
            differ += int(m[2])
for op in ("add", "sub", "mul", "div", "sqrt"):
    print(f"  {op:<5} {cases.get(op, 0):>12} pairs, {bad.get(op, 0)} differ (value and flags)")
print(f"  quiet compare, signalling compare, load double, load integer: {pairs} each, {differ} differ")
PY
fi
if [ "$atan" -gt 0 ]; then
  run_part arctangent 'SoftEngineSweep.ArctangentIsCorrectlyRounded' 1 "$atan" || status=1
  python3 - "$logs"/arctangent-*.log <<'PY'
import re, sys
pairs = wrong = wrong_flags = differ = beyond = equal = worst_x87 = worst_soft = 0
for name in sys.argv[1:]:
    for line in open(name):
        if not line.startswith("soft atan2 against MPFR"):
            continue
        n = lambda pattern: int(re.search(pattern, line)[1])
        pairs += n(r"(\d+) pairs,")
        wrong += n(r"(\d+) wrong,")
        wrong_flags += n(r"(\d+) wrong flags")
        differ += n(r"correctly rounded value on (\d+)")
        beyond += n(r"by more than one unit (\d+)")
        equal += n(r"FPATAN equals it on (\d+)")
        worst_x87 = max(worst_x87, n(r"in units: FPATAN (\d+)"))
        worst_soft = max(worst_soft, n(r", soft (\d+)"))
print(f"  arctangent: {pairs} pairs; soft against MPFR: {wrong} wrong, {wrong_flags} wrong flags, worst {worst_soft} units")
if pairs:
    print(f"  FPATAN gives the correctly rounded value on {equal} ({100 * equal / pairs:.4f}%), "
          f"differs on {differ}, by more than one unit on {beyond}; worst {worst_x87} units")
PY
fi
[ "$status" -eq 0 ] && echo "check.sh: no difference" || echo "check.sh: DIFFERENCES FOUND (logs: $logs)"
exit $status
