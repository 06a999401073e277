#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: ctest --preset windows, in a
# private Wine prefix inside the build folder. Extra arguments go to ctest.
#
# Wine's server and the services it starts inherit the streams of the program
# that starts them. Started by a test, they would hold ctest's pipes open and
# each test would wait for them (about 2.7 s). So the server is started first,
# persistent and on /dev/null, and one trivial program (cmd.exe /c exit),
# also on /dev/null, brings the prefix and its services up before ctest.
# No display and no input are needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${DIEDRE_WINDOWS_BUILD:-build/windows}
[ -d "$build" ] || { echo "wine-ctest: no $build; run cmake --preset windows and build first" >&2; exit 2; }

. scripts/wine-env.sh
wine_env "$PWD/$build/wine"   # the prefix the Windows build gives its tests
[ -x "$wine" ] || { echo "wine-ctest: $wine not found (Debian package wine64)" >&2; exit 2; }
trap wine_stop EXIT
wine_start

ctest --preset windows "$@"
