#!/usr/bin/env bash
# Builds Diedre (optimised) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/diedre ]; then
  exec build/release/diedre "$@"
fi
# Until the window exists: the companion on the start-up points.
exec build/release/cli/diedre-cli 20 50 100 90 100 80 50 150 110 70 30 10
