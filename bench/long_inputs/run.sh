#!/usr/bin/env bash
# Timings of very long inputs (pasted or piped texts), in an optimised GCC
# build of its own: text to number and the whole command on texts from 1 Mi
# to MAX characters (default 64 Mi), doubling each time; the "x prev" column
# stays near 2 for a linear conversion. Then, if diedre-cli is built, one
# batch line of twelve long fields through the program itself.
#
#   bench/long_inputs/run.sh [MAX]
set -euo pipefail
cd "$(dirname "$0")/../.."
max=${1:-$((64 * 1024 * 1024))}
dir=build/bench-long-inputs

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIEDRE_WERROR=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DDIEDRE_BUILD_GUI=OFF -DDIEDRE_BUILD_BENCH=ON -DDIEDRE_BUILD_TESTS=OFF > /dev/null
cmake --build "$dir" -j "$(nproc)" --target bench_long_inputs diedre-cli > /dev/null

"$dir/bench/bench_long_inputs" "$max"

cli=$dir/cli/diedre-cli
if [ -x "$cli" ]; then
  echo
  echo "diedre-cli, one line of twelve fields padded with spaces (wall time, max RSS)"
  for per_field in 100000 1000000 10000000; do
    line=$(mktemp)
    python3 - "$per_field" > "$line" <<'PY'
import sys
n = int(sys.argv[1])
pad = " " * (n // 2)
values = ["20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"]
sys.stdout.write(";".join(pad + v + pad for v in values) + "\n")
PY
    size=$(stat -c %s "$line")
    # A line that gives a message makes diedre-cli exit with a failure status.
    { /usr/bin/time -f "  %e s, %M KiB" "$cli" --decimal=. < "$line" 2> "$line.time" || true; } |
      cut -c1-60
    echo "  $size bytes: $(tail -1 "$line.time")"
    rm -f "$line" "$line.time"
  done
fi
