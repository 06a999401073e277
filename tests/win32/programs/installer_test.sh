#!/usr/bin/env bash
# The Windows installer under Wine, as an administrator would use it: a silent
# install, the files, the Start-menu entry and the Apps & features key, the
# installed companion on the start-up points, a silent uninstall, and nothing
# left behind.
#
#   installer_test.sh <setup.exe> <version> <program.exe>...
#
# Runs in the Wine prefix of the environment (WINEPREFIX, set by the windows
# test preset and scripts/wine-ctest.sh).
set -euo pipefail
setup=$1
version=$2
shift 2
programs=("$@")
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
wine=${DIEDRE_WINE:-/usr/lib/wine/wine64}

dir="$WINEPREFIX/drive_c/Program Files/Diedre"
dir32="$WINEPREFIX/drive_c/Program Files (x86)/Diedre"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Diedre.lnk"
user_link="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Diedre.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Diedre'

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
has() { local p; for p in "${programs[@]}"; do [ "$p" = "$1" ] && return 0; done; return 1; }
# One registry value of the uninstall key, without the CR of Wine's reg.exe.
value() {
  "$wine" reg query "$key" /v "$1" 2>/dev/null </dev/null | tr -d '\r' |
    sed -n "s/^ *$1 \{1,\}REG_[A-Z_]* \{1,\}//p"
}
key_exists() { "$wine" reg query "$key" </dev/null >/dev/null 2>&1; }

# What an earlier, interrupted run left in the shared prefix.
rm -rf "$dir" "$dir32" "$link" "$user_link"
"$wine" reg delete "$key" /f </dev/null >/dev/null 2>&1 || true

echo "== silent install"
"$wine" "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer exited with $?"

for f in "${programs[@]}" LISEZMOI.txt uninstall.exe; do
  [ -f "$dir/$f" ] || fail "not installed: Program Files/Diedre/$f"
done
for f in diedre.exe diedre-cli.exe; do
  has "$f" || [ ! -e "$dir/$f" ] || fail "installed but not packaged: $f"
done
[ ! -e "$dir32" ] || fail "installed into the 32-bit Program Files"
if has diedre.exe; then
  [ -f "$link" ] || fail "no Start-menu entry for all users (ProgramData/.../Programs/Diedre.lnk)"
  grep -qaF 'C:\Program Files\Diedre\diedre.exe' "$link" 2>/dev/null ||
    fail "the Start-menu entry does not start C:\Program Files\Diedre\diedre.exe"
else
  echo "(no diedre.exe in this build: no Start-menu entry expected)"
  [ ! -e "$link" ] || fail "a Start-menu entry without the window program"
fi
[ "$(head -c 3 "$dir/LISEZMOI.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "LISEZMOI.txt does not start with the UTF-8 byte-order mark"

[ "$(value DisplayName)" = Diedre ] || fail "DisplayName is '$(value DisplayName)'"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(value DisplayVersion)'"
[ "$(value InstallLocation)" = 'C:\Program Files\Diedre' ] ||
  fail "InstallLocation is '$(value InstallLocation)'"
[ "$(value UninstallString)" = '"C:\Program Files\Diedre\uninstall.exe"' ] ||
  fail "UninstallString is '$(value UninstallString)'"
[ "$(value QuietUninstallString)" = '"C:\Program Files\Diedre\uninstall.exe" /S' ] ||
  fail "QuietUninstallString is '$(value QuietUninstallString)'"
case "$(value DisplayIcon)" in
  'C:\Program Files\Diedre\'*.exe,0) ;;
  *) fail "DisplayIcon is '$(value DisplayIcon)'" ;;
esac

if has diedre-cli.exe; then
  echo "== the installed diedre-cli.exe"
  # The user's regional settings give the separator; under the C locale, '.'.
  rc=0
  out=$(LC_ALL=C "$wine" "$dir/diedre-cli.exe" 20 50 100 90 100 80 50 150 110 70 30 10 </dev/null 2>&1) || rc=$?
  [ "$rc" -eq 0 ] || fail "diedre-cli.exe exited with $rc"
  [ "$out" = 126.788833558909 ] || fail "diedre-cli.exe printed '$out'"
else
  echo "(no diedre-cli.exe in this build: the computation is not run)"
fi

echo "== silent uninstall"
"$wine" "$dir/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller exited with $?"
# The uninstaller runs on from a copy of itself in the temporary folder, so
# that it can delete its own file: wait for its work, up to 30 s.
for _ in $(seq 300); do
  [ -e "$dir" ] || break
  sleep 0.1
done
[ ! -e "$dir" ] || fail "left behind: $(cd "$dir" && ls -A | tr '\n' ' ')"
[ ! -e "$link" ] || fail "left behind: the Start-menu entry"
! key_exists || fail "left behind: the uninstall key"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed, ran and uninstalled cleanly"
