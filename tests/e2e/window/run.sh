#!/usr/bin/env bash
# The real window as a user meets it, under an X server of its own: first
# with no window manager (the program started with Qt's own options, which
# change nothing), then under openbox, which draws frames, in French, and at
# twice the scale. The window is found by its caption, driven with real X
# input, and read the way a screen reader reads it (AT-SPI). Screenshots are
# kept beside <screenshot.png>.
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
for tool in xdotool xprop xwininfo import openbox dbus-run-session "$python"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

# A private X server and a scratch folder $work, both gone when this ends.
. "$here/../../../scripts/xvfb.sh"
openbox_pid=
trap '[ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true; xvfb_stop' EXIT
xvfb_start
echo "display $DISPLAY"

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

drive() {  # drive <mode> <screenshot>
  echo "== $1"
  dbus-run-session -- "$python" "$here/drive.py" "$program" "$2" "$1" </dev/null
}

LC_ALL=C.UTF-8 drive plain "$shot"

# A window manager that draws frames; it is ready once it has announced itself.
openbox --sm-disable >"$work/openbox.log" 2>&1 </dev/null &
openbox_pid=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$openbox_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }

LC_ALL=fr_FR.UTF-8 drive framed "${shot%.png}-framed.png"
LC_ALL=C.UTF-8 QT_SCALE_FACTOR=2 drive scaled "${shot%.png}-scaled.png"
