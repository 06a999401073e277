#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and fuzzes each one for a
# bounded time, starting from its seed corpus. Fails on any crash, sanitizer
# report, invariant violation, timeout or excess memory; the failing input is
# kept under build/fuzz/artifacts/<target>/ and belongs in
# fuzz/regressions/<target>/ once understood.
#
#   scripts/fuzz.sh                 every target, FUZZ_SECONDS each
#   scripts/fuzz.sh command         only the named targets
#   FUZZ_SECONDS=300 scripts/fuzz.sh
#   FUZZ_SEED=20261222 scripts/fuzz.sh command    replays a run
#
# fast_path_soft is the fast_path target built on the software extended
# engine (the fuzz-soft preset), with fast_path's corpus and regressions.
#
# FUZZ_SECONDS defaults to 60, and to 30 when CI=true. The seed follows
# scripts/seed.sh: FUZZ_SEED, a fixed one under CI=true, a new one otherwise.
# Either way the seed is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/seed.sh

if [ "${CI:-}" = "true" ]; then default_seconds=30; else default_seconds=60; fi
seconds=${FUZZ_SECONDS:-$default_seconds}
seed=$(chosen_seed FUZZ_SEED)  # empty: libFuzzer picks one and logs it

echo "== Fuzz targets: configure and build (clang, libFuzzer, ASan + UBSan)"
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

bin=build/fuzz/fuzz
work=build/fuzz/work
# The longest inputs worth mutating: past the 4055-character limit of the
# quoted message for one text, a little more for twelve boxes or a line.
# The engine's inputs are records of 21 bytes: up to a hundred operations.
declare -A max_len=([text_to_number]=4200 [command]=4400 [fast_path]=4400 [batch_line]=4400 [engine]=2100)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in text_to_number command fast_path batch_line engine; do
    [ -x "$bin/fuzz_$t" ] && targets+=("$t")
  done
  targets+=(fast_path_soft)
fi
if [[ " ${targets[*]} " == *" fast_path_soft "* ]]; then
  echo "== The fast path on the software engine: configure and build"
  cmake --preset fuzz-soft
  cmake --build --preset fuzz-soft -j "$(nproc)"
fi

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
summary=()
for t in "${targets[@]}"; do
  name=${t%_soft}  # the target's own name, for its corpus and regressions
  exe=$bin/fuzz_$t
  [ "$name" = "$t" ] || exe=build/fuzz-soft/fuzz/fuzz_$name
  if [ ! -x "$exe" ]; then
    echo "no fuzz target $t" >&2
    exit 2
  fi
  corpus=$work/$t
  artifacts=build/fuzz/artifacts/$t
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  log=build/fuzz/$t.log

  # Every input that ever failed first, each on its own.
  regressions=()
  if [ -d "fuzz/regressions/$name" ]; then
    while IFS= read -r -d '' f; do regressions+=("$f"); done \
      < <(find "fuzz/regressions/$name" -type f ! -name '.*' -print0 | sort -z)
  fi
  if [ ${#regressions[@]} -gt 0 ]; then
    echo "== $t: ${#regressions[@]} regression inputs"
    if ! "$exe" -artifact_prefix="$artifacts/" "${regressions[@]}" > "$log.regressions" 2>&1; then
      grep -A4 -m1 "invariant violated\|ERROR: AddressSanitizer\|runtime error\|ERROR: libFuzzer" \
        "$log.regressions" || tail -20 "$log.regressions"
      echo "!! $t: a regression input fails (full log: $log.regressions)"
      summary+=("$t: a regression input fails")
      status=1
      continue
    fi
  fi

  seed_option=()
  if [ -n "$seed" ]; then
    seed_option=(-seed="$seed")
    echo "== $t: fuzzing for $seconds s (max_len ${max_len[$name]:-4096}, seed $seed)"
  else
    echo "== $t: fuzzing for $seconds s (max_len ${max_len[$name]:-4096}, random seed)"
  fi
  set +e
  "$exe" "$corpus" "fuzz/corpus/$name" "${seed_option[@]}" \
    -dict=fuzz/numbers.dict -max_len="${max_len[$name]:-4096}" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    > "$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  used_seed=$(sed -n 's/^INFO: Seed: *\([0-9]*\).*/\1/p' "$log" | head -1)
  echo "   $t: seed ${used_seed:-?} (replay: FUZZ_SEED=${used_seed:-?} FUZZ_SECONDS=$seconds scripts/fuzz.sh $t)"
  found=$(find "$artifacts" -type f | wc -l)
  if [ $rc -ne 0 ] || [ "$found" -ne 0 ]; then
    grep -A4 -m1 "invariant violated\|ERROR: AddressSanitizer\|runtime error\|ERROR: libFuzzer\|ERROR: LeakSanitizer" \
      "$log" || tail -20 "$log"
    echo "!! $t: failed after ${runs:-?} executions; inputs kept in $artifacts/ (log: $log)"
    summary+=("$t: FAILED after ${runs:-?} executions")
    status=1
  else
    echo "   $t: ${runs:-?} executions, no failure"
    summary+=("$t: ${runs:-?} executions in $seconds s, no failure")
  fi
done

echo "== Fuzzing summary"
printf '   %s\n' "${summary[@]}"
exit $status
