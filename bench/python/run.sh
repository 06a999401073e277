#!/usr/bin/env bash
# diedre for Python's benchmarks: not tests. Builds the module, the companion
# and the benchmark's input generator in the release preset (or the preset
# given), then runs bench.py on LINES lines (10^6 by default) and, with
# --dask, dask_bench.py on DASK_LINES lines (10^7) with 1, 2 and 4 workers.
#
#   bench/python/run.sh [--dask] [LINES [DASK_LINES]]
#   PRESET=soft-release bench/python/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
dask=no
if [ "${1:-}" = --dask ]; then dask=yes; shift; fi
lines=${1:-1000000}
dask_lines=${2:-10000000}
preset=${PRESET:-release}
build=build/$preset
if [ "$preset" = soft-release ]; then
  # The release build on the software engine, as bench/cli/run.sh makes it.
  cmake --preset release -B "$build" -DDIEDRE_EXTENDED_ENGINE=soft -DDIEDRE_BUILD_GUI=OFF >/dev/null
else
  cmake --preset "$preset" >/dev/null
fi
cmake --build "$build" -j "${JOBS:-4}" --target diedre_python diedre-cli bench_cli_cases >/dev/null
work=$build/bench-python
mkdir -p "$work"
[ -s "$work/cases-$lines.csv" ] || "$build/bench/bench_cli_cases" "$lines" > "$work/cases-$lines.csv"
export PYTHONPATH=$PWD/$build/python
echo "== $preset: $(sed -n 's/^DIEDRE_EXTENDED_ENGINE:[A-Z]*=//p' "$build/CMakeCache.txt") engine"
/usr/bin/python3 bench/python/bench.py "$work/cases-$lines.csv"
if [ "$dask" = yes ]; then
  [ -s "$work/cases-$dask_lines.csv" ] || "$build/bench/bench_cli_cases" "$dask_lines" > "$work/cases-$dask_lines.csv"
  /usr/bin/python3 bench/python/dask_bench.py "$work/cases-$dask_lines.csv" "$build/cli/diedre-cli"
fi
