#!/usr/bin/env bash
# Builds the core benchmarks (Release) if needed, runs them with repetitions
# and prints the ratios: the exact command beside the same command in plain
# double, each text conversion beside the C library.
#
#   bench/core/run.sh [build-dir] [--check | --check-only] [--seeds LIST] [--cases N]
#                     [--engine x87|soft] [--results] [--repetitions N] [--min-time S]
#
#   build-dir      default build/bench-core; configured here when it has no cache
#   --check        first run the seeded comparison of the whole numeric path
#                  with its independent model on GNU MPFR (tests/sweeps), in a
#                  build of its own, once for each seed: after a change made
#                  for speed, the results must stay bit for bit the same
#   --check-only   the same comparison, without the benchmarks
#   --seeds LIST   the seeds of the comparison, separated by commas or spaces
#                  (decimal, 0x hex, or "random"); default: DIEDRE_SWEEP_SEED
#                  when it is set, otherwise the sweeps' own default seed
#                  and 0x1234, 0x777, 0xABCDEF
#   --cases N      cases of the comparison for each seed (default 2000000)
#   --engine E     the extended engine of the comparison's build: x87 (the
#                  default, build/bench-core-check) or soft (the software
#                  engine, build/bench-core-check-soft). On the software
#                  engine the arctangent is correctly rounded and no case is
#                  tolerated
#   --results      keep every case's result as the core computed it, one file
#                  a seed in the check build's folder
#                  (sweep-results-SEED.txt): the same seed on both engines
#                  must give the same files (compare them with cmp)
#   --repetitions  runs of each benchmark, the median is used (default 10)
#   --min-time     seconds per run (default 0.3)
#
# Not a test and not run by CI. Figures vary with the machine and its load;
# the ratios, measured in the same run, are what to compare. The comparison
# prints, for each seed, its time and how many cases it tolerated because the
# x87 FPATAN instruction moved an arctangent's last bit; its full output is
# kept in the check build's folder, one log a seed.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/bench-core
check=0
bench_too=1
seeds="${DIEDRE_SWEEP_SEED:-default 0x1234 0x777 0xABCDEF}"
cases=2000000
engine=x87
results=0
repetitions=10
min_time=0.3
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --check-only) check=1; bench_too=0 ;;
    --seeds) seeds="$2"; shift ;;
    --cases) cases="$2"; shift ;;
    --engine) engine="$2"; shift ;;
    --results) results=1 ;;
    --repetitions) repetitions="$2"; shift ;;
    --min-time) min_time="$2"; shift ;;
    -h|--help) sed -n '2,37p' "$0"; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) build="$1" ;;
  esac
  shift
done

# The seeded comparison, once for each seed; every seed runs even when an
# earlier one fails, and the script fails when any did.
if [ "$check" -eq 1 ]; then
  case "$engine" in
    x87) sweeps=build/bench-core-check ;;
    soft) sweeps=build/bench-core-check-soft ;;
    *) echo "run.sh: --engine is x87 or soft, not '$engine'" >&2; exit 2 ;;
  esac
  [ -f "$sweeps/CMakeCache.txt" ] || cmake -S . -B "$sweeps" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIEDRE_EXTENDED_ENGINE="$engine" \
    -DDIEDRE_BUILD_GUI=OFF -DDIEDRE_BUILD_BENCH=OFF -DDIEDRE_BUILD_TESTS=ON >/dev/null
  built=$(sed -n 's/^DIEDRE_EXTENDED_ENGINE:[A-Z]*=//p' "$sweeps/CMakeCache.txt")
  if [ "$built" != "$engine" ]; then
    echo "run.sh: $sweeps is configured with the '$built' engine, not '$engine'" >&2
    exit 2
  fi
  cmake --build "$sweeps" --target sweep_tests -j 4
  summary=()
  failed=0
  for seed in ${seeds//,/ }; do
    log="$sweeps/sweep-check-$seed.log"
    if [ "$results" -eq 1 ]; then
      export DIEDRE_SWEEP_RESULTS="$sweeps/sweep-results-$seed.txt"
    else
      unset DIEDRE_SWEEP_RESULTS
    fi
    echo "run.sh: sweeps at $cases cases, seed $seed, $engine engine (log: $log)"
    start=$(date +%s.%N)
    rc=0
    if [ "$seed" = default ]; then
      env -u DIEDRE_SWEEP_SEED DIEDRE_SWEEP_CASES="$cases" "$sweeps/tests/sweeps/sweep_tests" >"$log" 2>&1 || rc=$?
    else
      DIEDRE_SWEEP_SEED="$seed" DIEDRE_SWEEP_CASES="$cases" "$sweeps/tests/sweeps/sweep_tests" >"$log" 2>&1 || rc=$?
    fi
    seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    # The seed as the sweeps read it (a default or "random" seed shows here).
    shown=$(sed -n 's/^sweep seed: DIEDRE_SWEEP_SEED=\([^ ]*\).*/\1/p' "$log" | head -n 1)
    tolerated=$(awk '/ change the result$/ { n += $(NF - 3) } END { print n + 0 }' "$log")
    if [ "$rc" -eq 0 ]; then
      result=passed
    else
      result="FAILED (exit $rc)"
      failed=1
      grep -E ', case [0-9]+|^  (core|model|text|replay)' "$log" | cut -c1-400 | head -n 40 || true
    fi
    line=$(printf '  seed %-18s %-16s %7s s  %s cases tolerated for FPATAN' \
      "${shown:-$seed}" "$result" "$seconds" "${tolerated:-0}")
    echo "$line"
    summary+=("$line")
  done
  echo
  echo "Sweeps at $cases cases, $engine engine:"
  printf '%s\n' "${summary[@]}"
  if [ "$failed" -ne 0 ]; then
    echo "run.sh: the comparison failed for at least one seed" >&2
    exit 1
  fi
fi
[ "$bench_too" -eq 1 ] || exit 0

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDIEDRE_BUILD_GUI=OFF -DDIEDRE_BUILD_TESTS=OFF -DDIEDRE_BUILD_BENCH=ON >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$build_type" != "Release" ]; then
  echo "run.sh: note: $build is a '$build_type' build, not Release" >&2
fi
cmake --build "$build" --target bench_core
bench="$build/bench/bench_core"
if [ ! -x "$bench" ]; then
  echo "run.sh: $bench was not built (is Google Benchmark, libbenchmark-dev, installed?)" >&2
  exit 1
fi

# One processor, when taskset is there: fewer migrations, steadier figures.
pin=()
if command -v taskset >/dev/null 2>&1; then
  pin=(taskset -c "$(( $(nproc) - 1 ))")
fi

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"${pin[@]}" "$bench" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json

python3 - "$json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    runs = json.load(f)["benchmarks"]
median = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
unit = {r["run_name"]: r["time_unit"] for r in runs if r.get("aggregate_name") == "median"}
assert all(u == "ns" for u in unit.values()), unit

def ratio(label, exact, other, what):
    if exact not in median or other not in median:
        return
    e, o = median[exact], median[other]
    print(f"  {label:<34} {e:9.1f} ns  {what:<22} {o:9.1f} ns  ratio {e / o:5.2f}")

print()
print("Medians of the repetitions (real time):")
ratio("command, exact (12 texts -> text)", "Command/exact", "Command/double", "plain double")
ratio("text to number, exact", "TextToNumber/exact", "TextToNumber/strtold", "strtold")
ratio("number to text, exact (angles)", "NumberToText/exact/wide:0", "NumberToText/snprintf/wide:0", 'snprintf("%.15Lg")')
ratio("number to text, exact (whole range)", "NumberToText/exact/wide:1", "NumberToText/snprintf/wide:1", 'snprintf("%.15Lg")')
ratio("command, exact (fast path first)", "Command/exact", "Command/plain", "the procedure alone")
if "ClearFlags" in median:
    print(f"  clearing the x87 flags (fnclex) once: {median['ClearFlags']:.1f} ns")
print("A ratio below 1 means the exact version is the faster one.")
PY
