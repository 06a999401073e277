# Sourced by the scripts that run the Windows programs under Wine.
#
#   wine_env PREFIX [WINE]   exports the settings of scripts/wine.env and the
#                            private Wine prefix PREFIX, and sets $wine and
#                            $wineserver (WINE defaults to Debian's
#                            /usr/lib/wine/wine64)
#   wine_start               starts that prefix's server, persistent, and one
#                            trivial program, all on /dev/null
#   wine_stop                stops the server and waits for it to end
#
# Wine's server and the services it starts inherit the streams of the program
# that starts them. Started by a test, they would hold its pipes open and each
# caller would wait for them (about 2.7 s). Started first on /dev/null, they
# hold nothing; the first program also brings a new prefix up (about 5 s).

wine_env_settings=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine.env

wine_env() {
  export WINEPREFIX=$1
  # The settings every Wine run of ours has (the Windows build's tests too).
  local name value
  while IFS='=' read -r name value; do
    case "$name" in
      [A-Z]*) export "$name=$value" ;;
    esac
  done <"$wine_env_settings"
  wine=${2:-/usr/lib/wine/wine64}
  wineserver=$(dirname "$wine")/wineserver64
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
}

wine_start() {
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
}

wine_stop() {
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  "$wineserver" -w </dev/null >/dev/null 2>&1 || true
}
