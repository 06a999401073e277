# shellcheck shell=bash
# Sourced by scripts that need an X server of their own: a private Xvfb on a
# display it picks itself, and a scratch folder. Sourcing it only defines
# the two functions; the caller stops the server, usually from its EXIT trap.
#
#   . scripts/xvfb.sh
#   trap xvfb_stop EXIT
#   xvfb_start          # makes the scratch folder $work, starts the server,
#                       # exports DISPLAY
#   xvfb_stop           # stops the server and removes $work; safe to call
#                       # at any time, and more than once

xvfb_start() {
  work=$(mktemp -d)
  # The server picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" </dev/null \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; return 1; }
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

xvfb_stop() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
  if [ -n "${work:-}" ]; then
    rm -rf "$work"
    work=
  fi
}
