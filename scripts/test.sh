#!/usr/bin/env bash
# Builds Diedre and runs every test: the GCC build with all tests; the core
# and the companion again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and under ThreadSanitizer; the Windows build,
# cross-built with MinGW-w64, with its tests under Wine, and its companion
# compared with the Linux one on seeded batches; the web page and the
# companion on Node (WebAssembly), with the page's tests in headless chromium
# and the Node companion compared with the Linux one; then each libFuzzer
# target for a bounded time; last, the Debian package and its checks.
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

echo "== Clang, ThreadSanitizer: the companion and its worker threads"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

echo "== Windows (MinGW-w64): build, and the tests under Wine"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
scripts/wine-ctest.sh -j "$jobs"

echo "== Windows companion under Wine against the Linux one, byte for byte"
tests/win32/programs/cli_differential.sh build/gcc build/windows

echo "== WebAssembly (emscripten): the page in headless chromium, the companion on Node against the GCC build's"
cmake --preset wasm
cmake --build --preset wasm -j "$jobs"
ctest --preset wasm -j "$jobs"

echo "== libFuzzer targets, each for a bounded time"
scripts/fuzz.sh

echo "== Debian package: build, lintian, desktop entry, metainfo, contents"
JOBS="$jobs" scripts/package.sh
