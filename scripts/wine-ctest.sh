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

export WINEPREFIX="$PWD/$build/wine"   # the same as the windows test preset
export WINEDEBUG=-all                  # no Wine traces in the tests' output
# No .NET or Internet Explorer install prompt; a crash fails the test at once
# instead of opening the debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win64

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
[ -x "$wine" ] || { echo "wine-ctest: $wine not found (Debian package wine64)" >&2; exit 2; }

stop_server() { "$wineserver" -k </dev/null >/dev/null 2>&1 || true; "$wineserver" -w </dev/null >/dev/null 2>&1 || true; }
trap stop_server EXIT

mkdir -p "$WINEPREFIX"   # the server needs the folder; the first program fills it (about 5 s)
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1

ctest --preset windows "$@"
