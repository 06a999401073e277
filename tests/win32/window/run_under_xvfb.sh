#!/usr/bin/env bash
# Runs a Windows program of ours under Wine on an X server of its own, with a
# Wine prefix and server of its own, so that the window tests never share a
# display or a desktop with another test. Exit 77 (skipped) only when Xvfb or
# Wine is missing.
#
#   run_under_xvfb.sh <program.exe> [arguments...]
#
# DIEDRE_GUI_WINEPREFIX names the prefix (made on first use, about 5 s).
# DIEDRE_GUI_DPI, when set, is the screen's resolution in pixels per inch
# that the prefix is made with (a prefix keeps the one it was made with).
# An argument written @/path is passed as the Windows path Z:/path, and @WORK
# as the scratch folder. When DIEDRE_SCREENSHOTS names a folder, each time the
# program leaves <name>.request in the scratch folder the screen is written to
# <folder>/<name>.png and <name>.done is left in answer (the program waits for
# it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../scripts/wine-env.sh"
wine_env "${DIEDRE_GUI_WINEPREFIX:?set DIEDRE_GUI_WINEPREFIX}"
if ! command -v Xvfb >/dev/null 2>&1 || [ ! -x "$wine" ] || [ -z "$wineserver" ]; then
  echo "Xvfb or Wine is not installed: skipped"
  exit 77
fi

program=$1
shift

unset WAYLAND_DISPLAY

# A private X server and a scratch folder $work, both gone when this ends.
. "$here/../../../scripts/xvfb.sh"
trap 'wine_stop; xvfb_stop' EXIT
xvfb_start
echo "display $DISPLAY, prefix $WINEPREFIX"
args=()
for a in "$@"; do
  case "$a" in
    @WORK) args+=("Z:$work") ;;
    @/*) args+=("Z:${a#@}") ;;
    *) args+=("$a") ;;
  esac
done

mkdir -p "$WINEPREFIX"
# Wine's own desktop in one X window, with its task bar: the programs' windows
# are managed, activated, minimised and restored by Wine as on Windows, with
# no X window manager to wait for. Written once, before the persistent server
# starts, and kept when that first server ends by itself.
if [ ! -f "$WINEPREFIX/.diedre-virtual-desktop" ]; then
  "$wine" reg.exe add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
  "$wine" reg.exe add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f </dev/null >/dev/null 2>&1
  if [ -n "${DIEDRE_GUI_DPI:-}" ]; then
    "$wine" reg.exe add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DIEDRE_GUI_DPI" /f \
      </dev/null >/dev/null 2>&1
  fi
  "$wineserver" -w </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.diedre-virtual-desktop"
fi
# Wine's own faces (MS Sans Serif, Marlett for the caption buttons, Tahoma),
# where this Wine build does not look for them by itself.
if [ -d /usr/share/wine/fonts ]; then
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi
# The server and the services it starts must not hold this script's streams.
wine_start

set +e
"$wine" "$program" "${args[@]}" </dev/null &
pid=$!
if [ -n "${DIEDRE_SCREENSHOTS:-}" ]; then
  mkdir -p "$DIEDRE_SCREENSHOTS"
  while kill -0 "$pid" 2>/dev/null; do
    for request in "$work"/*.request; do
      [ -f "$request" ] || continue
      name=$(basename "$request" .request)
      # The program has painted its windows (the driver waits for that
      # before it asks); Wine hands what they hold to the X server when it
      # next flushes them. The screen is kept once two captures in a row
      # agree (without their time stamps), within 20 captures.
      import -window root -strip "$work/screen-a.png" || true
      for _ in $(seq 1 20); do
        import -window root -strip "$work/screen-b.png" || break
        cmp -s "$work/screen-a.png" "$work/screen-b.png" && break
        mv "$work/screen-b.png" "$work/screen-a.png"
      done
      if [ -f "$work/screen-b.png" ] && mv "$work/screen-b.png" "$DIEDRE_SCREENSHOTS/$name.png"; then
        cmp -s "$work/screen-a.png" "$DIEDRE_SCREENSHOTS/$name.png" || echo "screenshot $name: the screen still changed"
        echo "screenshot: $DIEDRE_SCREENSHOTS/$name.png"
      fi
      rm -f "$work/screen-a.png"
      rm -f "$request"
      touch "$work/$name.done"
    done
    sleep 0.05
  done
fi
wait "$pid"
rc=$?
set -e
echo "exit $rc"
exit $rc
