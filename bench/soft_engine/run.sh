#!/bin/sh
# Builds and runs the software extended unit's benchmark, optimised, with the
# project's floating-point options. Usage: bench/soft_engine/run.sh [compiler]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cxx=${1:-g++}
out=${TMPDIR:-/tmp}/bench_soft_engine.$$
trap 'rm -f "$out"' EXIT
"$cxx" -std=c++20 -O2 -DNDEBUG -ffp-contract=off -fno-fast-math -frounding-math \
  -I"$root" "$root/bench/soft_engine/bench_soft_engine.cpp" "$root"/numeric/soft/*.cpp \
  -o "$out"
"$out"
