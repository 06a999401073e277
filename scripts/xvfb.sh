# Sourced by scripts that need an X server of their own: a private Xvfb on a
# display it picks itself, stopped with the script, and a scratch folder.
#
#   . scripts/xvfb.sh
#   xvfb_start          # sets $work (scratch folder) and exports DISPLAY
#
# The EXIT trap stops the server and removes $work.

work=$(mktemp -d)
xvfb_pid=
xvfb_cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap xvfb_cleanup EXIT

xvfb_start() {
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
