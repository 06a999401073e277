#!/usr/bin/env bash
# The companion's end-to-end tests (tests/e2e/cli, built by the native build)
# run on the companion built for Node: the same arguments, pipes, files,
# locales and exit codes, the program started as `node diedre-cli.js`.
#
#   tests/web/cli_e2e.sh NATIVE-BUILD NODE-COMPANION.js
set -euo pipefail
native_build=$1
companion=$2
tests=$native_build/tests/e2e/cli_e2e_tests
for f in "$tests" "$companion"; do
  [ -f "$f" ] || { echo "cli-e2e: no $f; build the gcc and wasm presets first" >&2; exit 2; }
done
node=$(command -v node)
echo "cli-e2e: $tests on $node $companion ($("$node" --version))"
# One case cannot be had on Node: a process started with its standard input
# closed finds /dev/null there, which Node itself opens in place of a closed
# standard stream before any script runs; the companion then reads an empty
# input (exit 0), where the native one reports the closed descriptor (exit 2).
# Nor can a regional separator the batch cannot use: the test makes that
# locale with localedef, and Node reads its locales from its own data (Intl),
# where no language's separator is refused; the rule it applies is the one
# the native companion's tests hold.
DIEDRE_CLI_COMMAND="$node;$(realpath "$companion")" exec "$tests" --gtest_brief=1 \
  --gtest_filter='-InputFailure/UnreadableInputTest.ReportedInFrenchWithExitTwo/Closed:RegionalSeparatorTest.*'
