#!/usr/bin/env bash
# The real window as a user meets it: under an X server of its own, the
# program starts, its window is found by its caption, Calcul is pressed with
# real X input, and the result is read the way a screen reader reads it
# (AT-SPI). A screenshot of the window is kept.
#
#   run.sh <program> <screenshot.png>
#
# Exit 77 (skipped) only when there is no Xvfb.
set -euo pipefail

program=$1
shot=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi
# The system Python: pyatspi comes as a Debian package.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
for tool in xdotool import dbus-run-session "$python"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done

# A private X server and a scratch folder $work, both gone when this ends.
. "$here/../../../scripts/xvfb.sh"
xvfb_start
echo "display $DISPLAY"

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM

dbus-run-session -- "$python" "$here/drive.py" "$program" "$shot" </dev/null
