# shellcheck shell=bash
# Sourced by the scripts whose runs are seeded (scripts/fuzz.sh,
# tests/e2e/cli/cli_differential.sh): which seed a run uses.
#
#   chosen_seed NAME   prints the seed: the value of the variable NAME when it
#                      is set (to replay a run), a fixed one under CI=true (so
#                      that a failure of the gate can be replayed), and
#                      nothing otherwise: each run then picks a new one, for a
#                      wider exploration. Every script prints the seed it used.
#   new_seed           prints a random seed (32 bits, decimal)

ci_seed=20261222

chosen_seed() {
  local given=${!1:-}
  if [ -n "$given" ]; then
    echo "$given"
  elif [ "${CI:-}" = true ]; then
    echo "$ci_seed"
  fi
}

new_seed() {
  od -An -N4 -tu4 /dev/urandom | tr -d ' '
}
