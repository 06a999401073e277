#!/usr/bin/env bash
# Builds the core benchmarks (Release) if needed, runs them with repetitions
# and prints the ratios: the exact command beside the same command in plain
# double, each text conversion beside the C library.
#
#   bench/core/run.sh [build-dir] [--check] [--repetitions N] [--min-time S]
#
#   build-dir      default build/bench-core; configured here when it has no cache
#   --check        first run the seeded comparison of the whole numeric path
#                  with its independent model on GNU MPFR, at 2 million cases
#                  (tests/sweeps), in a build of its own: after a change made
#                  for speed, the results must stay bit for bit the same
#   --repetitions  runs of each benchmark, the median is used (default 10)
#   --min-time     seconds per run (default 0.3)
#
# Not a test and not run by CI. Figures vary with the machine and its load;
# the ratios, measured in the same run, are what to compare.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/bench-core
check=0
repetitions=10
min_time=0.3
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --repetitions) repetitions="$2"; shift ;;
    --min-time) min_time="$2"; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) build="$1" ;;
  esac
  shift
done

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

if [ "$check" -eq 1 ]; then
  sweeps=build/bench-core-check
  [ -f "$sweeps/CMakeCache.txt" ] || cmake -S . -B "$sweeps" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIEDRE_BUILD_GUI=OFF -DDIEDRE_BUILD_BENCH=OFF -DDIEDRE_BUILD_TESTS=ON >/dev/null
  cmake --build "$sweeps" --target sweep_tests
  DIEDRE_SWEEP_CASES=2000000 "$sweeps/tests/sweeps/sweep_tests"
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
