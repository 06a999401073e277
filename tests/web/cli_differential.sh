#!/usr/bin/env bash
# The companion on Node against the native Linux x86-64 companion, byte for
# byte: the same seeded batch input to both (tests/win32/programs/cli_cases.py,
# the generator of the Windows comparison), with '.' and then ',' as the
# decimal separator, one process per separator and the input through a pipe;
# the same standard output, standard error and exit code wanted from both;
# then some of those lines given as arguments, one process each.
#
#   tests/web/cli_differential.sh NATIVE-COMPANION NODE-COMPANION.js [lines]
#
# lines (per separator) defaults to 100000. The seed is DIEDRE_DIFF_SEED when
# set, a fixed one under CI=true (so that a failure there can be replayed), a
# random one otherwise; it is printed in every case.
set -euo pipefail
native=$(realpath -m "$1")
companion=$(realpath -m "$2")
cd "$(dirname "$0")/../.."
lines=${3:-100000}
args_per_separator=${DIEDRE_DIFF_ARGUMENT_RUNS:-50}
for f in "$native" "$companion"; do
  [ -f "$f" ] || { echo "cli-differential: no $f; build the gcc and wasm presets first" >&2; exit 2; }
done
if [ -n "${DIEDRE_DIFF_SEED:-}" ]; then
  seed=$DIEDRE_DIFF_SEED
elif [ "${CI:-}" = true ]; then
  seed=20261225
else
  seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
fi
echo "cli-differential (Node): seed $seed (replay with DIEDRE_DIFF_SEED=$seed), $lines lines per separator"
node=$(command -v node)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

failures=0
show_difference() {  # what, native-file, node-file, input-file
  local at
  at=$(cmp "$2" "$3" 2>/dev/null | sed -n 's/.* line \([0-9]*\)$/\1/p' || true)
  echo "FAIL: $1 differs (first at line ${at:-?})"
  if [ -n "$at" ]; then
    echo "  input:  $(sed -n "${at}p" "$4" | cat -v | cut -c1-300)"
    echo "  native: $(sed -n "${at}p" "$2")"
    echo "  node:   $(sed -n "${at}p" "$3")"
  fi
}

start=$(date +%s%N)
for sep in . ,; do
  in=$work/cases$sep.txt
  python3 tests/win32/programs/cli_cases.py "$seed" "$lines" "$sep" >"$in"
  native_rc=0
  "$native" --decimal="$sep" <"$in" >"$work/native.out" 2>"$work/native.err" || native_rc=$?
  node_rc=0
  cat "$in" | "$node" "$companion" --decimal="$sep" >"$work/node.out" 2>"$work/node.err" || node_rc=$?
  answered=$(wc -l <"$work/native.out")
  angles=$(grep -c '^[-0-9]' "$work/native.out" || true)
  echo "separator '$sep': $answered lines answered, $angles of them angles; exit codes $native_rc (native), $node_rc (Node)"
  [ "$answered" -ge "$lines" ] || { echo "FAIL: the native companion answered $answered of $lines lines"; failures=$((failures + 1)); }
  [ "$native_rc" = "$node_rc" ] || { echo "FAIL: exit codes differ"; failures=$((failures + 1)); }
  cmp -s "$work/native.out" "$work/node.out" ||
    { show_difference "standard output" "$work/native.out" "$work/node.out" "$in"; failures=$((failures + 1)); }
  cmp -s "$work/native.err" "$work/node.err" ||
    { show_difference "standard error" "$work/native.err" "$work/node.err" "$in"; failures=$((failures + 1)); }

  # Lines as arguments: those that are text a command line can carry (UTF-8
  # without control characters), split at ';' into one argument per field.
  picked=0
  while IFS= read -r text && [ "$picked" -lt "$args_per_separator" ]; do
    IFS=';' read -r -a fields <<<"$text"
    [ "${text: -1}" = ";" ] && fields+=("")
    native_rc=0
    "$native" --decimal="$sep" "${fields[@]}" >"$work/a.native.out" 2>"$work/a.native.err" </dev/null || native_rc=$?
    node_rc=0
    "$node" "$companion" --decimal="$sep" "${fields[@]}" >"$work/a.node.out" 2>"$work/a.node.err" </dev/null || node_rc=$?
    if [ "$native_rc" != "$node_rc" ] || ! cmp -s "$work/a.native.out" "$work/a.node.out" ||
      ! cmp -s "$work/a.native.err" "$work/a.node.err"; then
      echo "FAIL: arguments of '$text': native $native_rc '$(cat "$work/a.native.out" "$work/a.native.err")'," \
        "Node $node_rc '$(cat "$work/a.node.out" "$work/a.node.err")'"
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
awk -v n="$((2 * lines))" -v t="$((end - start))" \
  'BEGIN { printf "cli-differential (Node): %d batch lines compared in %.1f s (both programs, both separators)\n", n, t / 1e9 }'
if [ "$failures" -ne 0 ]; then
  echo "cli-differential (Node): $failures difference(s); seed $seed"
  exit 1
fi
echo "cli-differential (Node): the same bytes and exit codes"
