#!/usr/bin/env bash
# Builds Diedre and runs every test: the GCC build with all tests, then the
# core and the companion again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== GCC: build and all tests"
cmake --preset gcc
cmake --build --preset gcc -j "$jobs"
ctest --preset gcc -j "$jobs"

echo "== Clang, ASan + UBSan: core and companion"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

echo "== libFuzzer targets, each for a bounded time"
scripts/fuzz.sh
