#!/usr/bin/env bash
# diedre-cli built with the x87 engine against diedre-cli built with the
# software engine, byte for byte: the same seeded batch input to both (the
# generator of the Windows differential), with '.' and then ',' as the
# decimal separator, and the same standard output, standard error and exit
# code wanted from both.
#
#   tests/e2e/cli/engine_differential.sh [x87-build] [soft-build] [lines]
#
# x87-build defaults to build/gcc, soft-build to build/soft, lines (per
# separator) to 100000. The seed follows scripts/seed.sh (DIEDRE_DIFF_SEED);
# it is printed.
set -euo pipefail
cd "$(dirname "$0")/../../.."
x87_build=${1:-build/gcc}
soft_build=${2:-build/soft}
lines=${3:-100000}

engine_of() { sed -n 's/^DIEDRE_EXTENDED_ENGINE:[A-Z]*=//p' "$1/CMakeCache.txt"; }
for pair in "$x87_build x87" "$soft_build soft"; do
  set -- $pair
  [ -x "$1/cli/diedre-cli" ] || { echo "engine-differential: no $1/cli/diedre-cli; build it first" >&2; exit 2; }
  [ "$(engine_of "$1")" = "$2" ] || { echo "engine-differential: $1 is not built with the $2 engine" >&2; exit 2; }
done
. scripts/seed.sh
seed=$(chosen_seed DIEDRE_DIFF_SEED)
[ -n "$seed" ] || seed=$(new_seed)
echo "engine-differential: seed $seed (replay with DIEDRE_DIFF_SEED=$seed), $lines lines per separator"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for sep in . ,; do
  in=$work/cases$sep.txt
  python3 tests/win32/programs/cli_cases.py "$seed" "$lines" "$sep" >"$in"
  for engine in x87 soft; do
    build=$x87_build
    [ "$engine" = soft ] && build=$soft_build
    rc=0
    "$build/cli/diedre-cli" --decimal="$sep" <"$in" >"$work/$engine.out" 2>"$work/$engine.err" || rc=$?
    echo "$rc" >"$work/$engine.rc"
  done
  echo "separator '$sep': $(wc -l <"$work/x87.out") lines answered," \
    "$(grep -c '^[-0-9]' "$work/x87.out" || true) of them angles"
  if [ "$(cat "$work/x87.rc")" != "$(cat "$work/soft.rc")" ]; then
    echo "FAIL: exit codes differ: $(cat "$work/x87.rc") (x87), $(cat "$work/soft.rc") (soft)"
    failures=$((failures + 1))
  fi
  for part in out err; do
    if ! cmp -s "$work/x87.$part" "$work/soft.$part"; then
      at=$(cmp "$work/x87.$part" "$work/soft.$part" 2>/dev/null | sed -n 's/.* line \([0-9]*\)$/\1/p' || true)
      echo "FAIL: standard $part differs${at:+ first at line $at}"
      if [ -n "$at" ]; then
        echo "  x87:  $(sed -n "${at}p" "$work/x87.$part")"
        echo "  soft: $(sed -n "${at}p" "$work/soft.$part")"
      fi
      failures=$((failures + 1))
    fi
  done
done
if [ "$failures" -ne 0 ]; then
  echo "engine-differential: $failures difference(s); seed $seed"
  exit 1
fi
echo "engine-differential: both engines gave the same bytes"
