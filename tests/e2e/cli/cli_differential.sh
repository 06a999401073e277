#!/usr/bin/env bash
# Another build's companion against the Linux x86-64 diedre-cli (x87 engine),
# byte for byte: diedre-cli.exe of a Windows build under Wine, diedre-cli of
# an arm64 build under qemu-aarch64, diedre-cli.js of a WebAssembly build on
# Node, or diedre-cli of a build here with the software engine (whichever the
# other build holds). The same
# seeded batch input to both, with '.' and then ',' as the decimal separator
# (one process per separator, the input through a pipe), and the same
# standard output, standard error and exit code wanted from both; then a few
# hundred of those lines given as arguments instead, one process each.
#
#   tests/e2e/cli/cli_differential.sh [linux-build] [other-build] [lines]
#
# linux-build defaults to build/gcc, other-build to build/windows
# (scripts/builds.sh), lines (per separator) to 100000. The seed follows scripts/seed.sh:
# DIEDRE_DIFF_SEED when set, a fixed one under CI=true, a new one otherwise;
# it is printed in every case.
set -euo pipefail
cd "$(dirname "$0")/../../.."
. scripts/seed.sh
. scripts/builds.sh
linux_build=${1:-$diedre_native_build}
other_build=${2:-$diedre_windows_build}
lines=${3:-100000}
args_per_separator=${DIEDRE_DIFF_ARGUMENT_RUNS:-100}

linux_cli=$linux_build/cli/diedre-cli
[ -f "$linux_cli" ] || { echo "cli-differential: no $linux_cli; build it first" >&2; exit 2; }
# The other program, and what runs it here.
if [ -f "$other_build/cli/diedre-cli.exe" ]; then
  other=Windows
  other_cli=$other_build/cli/diedre-cli.exe
elif [ -f "$other_build/cli/diedre-cli.js" ]; then
  other=Node
  other_cli=$other_build/cli/diedre-cli.js
  node=$(command -v node) || { echo "cli-differential: no node (scripts/install-deps.sh)" >&2; exit 2; }
elif [ -f "$other_build/cli/diedre-cli" ] && file -b "$other_build/cli/diedre-cli" | grep -q aarch64; then
  other=arm64
  other_cli=$other_build/cli/diedre-cli
  qemu=$(command -v qemu-aarch64) || { echo "cli-differential: no qemu-aarch64 (scripts/install-deps.sh)" >&2; exit 2; }
elif [ -f "$other_build/cli/diedre-cli" ]; then
  other=soft
  other_cli=$other_build/cli/diedre-cli
  engine=$(sed -n 's/^DIEDRE_EXTENDED_ENGINE:[A-Z]*=//p' "$other_build/CMakeCache.txt")
  [ "$engine" = soft ] || { echo "cli-differential: $other_build is built with the $engine engine, not the software one" >&2; exit 2; }
else
  echo "cli-differential: no companion in $other_build/cli (diedre-cli.exe, diedre-cli.js or diedre-cli); build it first" >&2
  exit 2
fi
seed=$(chosen_seed DIEDRE_DIFF_SEED)
[ -n "$seed" ] || seed=$(new_seed)
echo "cli-differential: $other against Linux, seed $seed (replay with DIEDRE_DIFF_SEED=$seed), $lines lines per separator"

work=$(mktemp -d)
case $other in
  Windows)
    # The Wine prefix of the Windows build's tests.
    . scripts/wine-env.sh
    wine_env "$PWD/$other_build/wine"
    stop() {
      wine_stop
      rm -rf "$work"
    }
    trap stop EXIT
    wine_start
    # The arguments reach Wine as UTF-8 bytes, and Wine reads them by the locale.
    export LC_ALL=C.UTF-8
    run_other() { "$wine" "$other_cli" "$@"; }
    ;;
  arm64)
    trap 'rm -rf "$work"' EXIT
    # The arm64 loader and libraries at their multiarch places under /.
    run_other() { "$qemu" -L / "$other_cli" "$@"; }
    ;;
  Node)
    trap 'rm -rf "$work"' EXIT
    export LC_ALL=C.UTF-8
    run_other() { "$node" "$other_cli" "$@"; }
    ;;
  soft)
    trap 'rm -rf "$work"' EXIT
    run_other() { "$other_cli" "$@"; }
    ;;
esac

failures=0
# Shows the first difference between two outputs of one input, with the line
# of input that gave it.
show_difference() {  # what, linux-file, other-file, input-file
  local at
  at=$(cmp "$2" "$3" 2>/dev/null | sed -n 's/.* line \([0-9]*\)$/\1/p' || true)
  echo "FAIL: $1 differs (first at line ${at:-?})"
  if [ -n "$at" ]; then
    echo "  input:   $(sed -n "${at}p" "$4" | cat -v | cut -c1-300)"
    echo "  linux:   $(sed -n "${at}p" "$2")"
    echo "  $other: $(sed -n "${at}p" "$3")"
  fi
}

start=$(date +%s%N)
total=0
for sep in . ,; do
  in=$work/cases$sep.txt
  python3 tests/e2e/cli/cli_cases.py "$seed" "$lines" "$sep" >"$in"
  linux_rc=0
  "$linux_cli" --decimal="$sep" <"$in" >"$work/linux.out" 2>"$work/linux.err" || linux_rc=$?
  other_rc=0
  cat "$in" | run_other --decimal="$sep" >"$work/other.out" 2>"$work/other.err" || other_rc=$?
  answered=$(wc -l <"$work/linux.out")
  angles=$(grep -c '^[-0-9]' "$work/linux.out" || true)
  echo "separator '$sep': $answered lines answered, $angles of them angles; exit codes $linux_rc (Linux), $other_rc ($other)"
  [ "$answered" -ge "$lines" ] || { echo "FAIL: the Linux companion answered $answered of $lines lines"; failures=$((failures + 1)); }
  [ "$linux_rc" = "$other_rc" ] || { echo "FAIL: exit codes differ"; failures=$((failures + 1)); }
  cmp -s "$work/linux.out" "$work/other.out" ||
    { show_difference "standard output" "$work/linux.out" "$work/other.out" "$in"; failures=$((failures + 1)); }
  cmp -s "$work/linux.err" "$work/other.err" ||
    { show_difference "standard error" "$work/linux.err" "$work/other.err" "$in"; failures=$((failures + 1)); }
  total=$((total + lines))

  # Lines as arguments: those that are text a command line can carry (UTF-8
  # without control characters), split at ';' into one argument per field.
  picked=0
  while IFS= read -r text && [ "$picked" -lt "$args_per_separator" ]; do
    text=${text%$'\r'}
    IFS=';' read -r -a fields <<<"$text"
    [ "${text: -1}" = ";" ] && fields+=("")
    linux_rc=0
    "$linux_cli" --decimal="$sep" "${fields[@]}" >"$work/a.linux.out" 2>"$work/a.linux.err" </dev/null ||
      linux_rc=$?
    other_rc=0
    run_other --decimal="$sep" "${fields[@]}" >"$work/a.other.out" 2>"$work/a.other.err" </dev/null ||
      other_rc=$?
    if [ "$linux_rc" != "$other_rc" ] || ! cmp -s "$work/a.linux.out" "$work/a.other.out" ||
      ! cmp -s "$work/a.linux.err" "$work/a.other.err"; then
      echo "FAIL: arguments of '$text': Linux $linux_rc '$(cat "$work/a.linux.out" "$work/a.linux.err")'," \
        "$other $other_rc '$(cat "$work/a.other.out" "$work/a.other.err")'"
      failures=$((failures + 1))
    fi
    picked=$((picked + 1))
  done < <(python3 -c '
import sys
wanted, kept = int(sys.argv[1]), 0
for i, raw in enumerate(sys.stdin.buffer.read().split(b"\n")):
    try:
        text = raw.rstrip(b"\r").decode("utf-8")
    except UnicodeDecodeError:
        continue
    if i % 7 or not text or any(ord(c) < 32 or 127 <= ord(c) < 160 for c in text):
        continue
    sys.stdout.buffer.write(raw.rstrip(b"\r") + b"\n")
    kept += 1
    if kept == wanted:
        break
' "$args_per_separator" <"$in")
  echo "separator '$sep': $picked argument runs compared"
done
end=$(date +%s%N)

awk -v n="$total" -v t="$((end - start))" \
  'BEGIN { printf "cli-differential: %d batch lines compared in %.1f s (both programs, both separators)\n", n, t / 1e9 }'
if [ "$failures" -ne 0 ]; then
  echo "cli-differential: $failures difference(s); seed $seed"
  exit 1
fi
echo "cli-differential: the same bytes and exit codes"
