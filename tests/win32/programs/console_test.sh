#!/usr/bin/env bash
# Runs a Windows test program that needs a real console, under Wine, on a
# display of its own: Wine makes a console window only when it has a display,
# and a Wine server started without one (as scripts/wine-ctest.sh starts the
# shared one) never gets one. So the program runs in a Wine prefix of its own,
# whose server starts on the private display and stops at the end.
#
#   console_test.sh <wine> <prefix> <program.exe> [arguments...]
#
# Exit 77 (skipped) when there is no xvfb-run.
set -euo pipefail
if [ "${1:-}" != --on-display ]; then
  command -v xvfb-run >/dev/null || { echo "console_test: no xvfb-run, skipped"; exit 77; }
  exec xvfb-run -a "$0" --on-display "$@"
fi
shift
. "$(dirname "$0")/../../../scripts/wine-env.sh"
wine_env "$2" "$1"   # the prefix is kept in the build folder
shift 2
trap wine_stop EXIT
wine_start
"$wine" "$@"
