#!/usr/bin/env bash
# Builds Diedre and runs every test: the GCC build with all tests; the same
# with the software extended engine in place of the x87 unit, and its
# companion against the x87 one byte for byte; the Clang build with all tests (Clang's warnings on every target); the core
# and the companion again under AddressSanitizer and
# UndefinedBehaviorSanitizer, on either engine (the unit and end-to-end
# tests on the software one), and under ThreadSanitizer; the Windows build,
# cross-built with MinGW-w64, with its tests under Wine, and its companion
# compared with the Linux one on seeded batches; the web page and the
# companion on Node (WebAssembly), with the page's tests in chromium,
# firefox-esr and WebKitGTK and the Node companion compared with the Linux one; the arm64 build,
# cross-built with aarch64-linux-gnu GCC, with its tests, its companion
# against the Linux one and its Debian package under qemu-aarch64; then
# each libFuzzer target for a bounded time; the Debian package and its
# checks; the Python package (python3-diedre) and the wheel; last, every package built again in another folder and compared
# byte for byte with the first build's.
# Each stage's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

times=()
stage_name=
stage_start=0
stage() {  # stage <title>: ends the stage before, starts the next
  local now
  now=$(date +%s)
  [ -z "$stage_name" ] || times+=("$(printf '%5d s  %s' $((now - stage_start)) "$stage_name")")
  stage_name=$1
  stage_start=$now
  [ -z "$stage_name" ] || echo "== $stage_name"
}

preset() {  # preset <name>: configure, build and test it
  cmake --preset "$1"
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}

stage "GCC: build and all tests"
preset gcc

stage "Software extended engine: build and all tests, then its companion against the x87 one"
preset soft
tests/e2e/cli/cli_differential.sh build/gcc build/soft

stage "Clang: build and all tests"
preset clang

stage "Clang, ASan + UBSan: core and companion"
preset sanitize

stage "Clang, ASan + UBSan on the software extended engine: core and companion, unit and end-to-end tests"
preset sanitize-soft

stage "Clang, ThreadSanitizer: the companion and its worker threads"
preset tsan

stage "Windows (MinGW-w64): build, and the tests under Wine"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
scripts/wine-ctest.sh -j "$jobs"

stage "Windows companion under Wine against the Linux one, byte for byte"
tests/e2e/cli/cli_differential.sh build/gcc build/windows

stage "WebAssembly (emscripten): the page in chromium, firefox-esr and WebKitGTK, the companion on Node against the GCC build's"
preset wasm

stage "ARM64 (aarch64-linux-gnu): build, and the tests under qemu-aarch64"
preset arm64

stage "ARM64 companion under qemu-aarch64 against the Linux one, byte for byte"
tests/e2e/cli/cli_differential.sh build/gcc build/arm64

stage "Debian package for arm64: build, lintian, contents, programs under qemu-aarch64"
JOBS="$jobs" scripts/package.sh arm64

stage "Python package for arm64: python3-diedre, lintian, its tests under qemu-aarch64"
JOBS="$jobs" scripts/package-python.sh arm64

stage "libFuzzer targets, each for a bounded time"
scripts/fuzz.sh

stage "Debian package: build, lintian, desktop entry, metainfo, contents"
JOBS="$jobs" scripts/package.sh

stage "Python package: python3-diedre and the wheel from one build, lintian, contents, the module imported"
JOBS="$jobs" scripts/package-python.sh

stage "Reproducible packages: the .deb files, the Windows zip and installer and the page, built again in another folder, byte for byte"
JOBS="$jobs" scripts/reproducible.sh

stage ""
echo "== Time of each stage, on $jobs processor(s)"
printf '%s\n' "${times[@]}"
