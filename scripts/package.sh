#!/usr/bin/env bash
# Builds the Debian package (the `package` preset, then cpack) and checks it:
# both manual pages rendered by groff and man (scripts/check-man.sh),
# desktop-file-validate on the desktop entry, appstreamcli on the metainfo,
# lintian with no error and no warning other than those the package itself
# overrides with a reason (packaging/debian/lintian-overrides), the files it
# holds, Depends from dpkg-shlibdeps, and the packaged programs themselves.
#
#   scripts/package.sh          # writes build/package/diedre_<version>_<arch>.deb
#   scripts/package.sh arm64    # cross-built: build/package-arm64/diedre_<version>_arm64.deb,
#                               # its programs run under qemu-aarch64
#   scripts/package.sh --check-reproducible [KIND...]
#                               # builds every package twice, in two folders, and
#                               # compares them (scripts/reproducible.sh): the .deb
#                               # files, the Windows zip and installer, the page
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

if [ "${1:-}" = --check-reproducible ]; then
  shift
  scripts/install-deps.sh
  exec scripts/reproducible.sh "$@"
fi

fail() { echo "package: $*" >&2; exit 1; }

# The package of this machine's architecture, or the arm64 one.
preset=package
run=()
case "${1:-}" in
  "") ;;
  arm64)
    preset=package-arm64
    run=(qemu-aarch64 -L /)
    ;;
  *) echo "usage: $0 [arm64 | --check-reproducible [KIND...]]" >&2; exit 2 ;;
esac
out=build/$preset

if [ "$preset" = package ]; then
  scripts/install-deps.sh --package
else
  scripts/install-deps.sh --arm64
fi
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
rm -f "$out"/diedre_*.deb
(cd "$out" && cpack -G DEB)
debs=("$out"/diedre_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
echo "package: $deb, $(stat -c %s "$deb") bytes"

[ "$preset" = package ] || [ "$(dpkg-deb -f "${debs[0]}" Architecture)" = arm64 ] \
  || fail "the arm64 package is for $(dpkg-deb -f "${debs[0]}" Architecture)"
tree=$out/unpacked
rm -rf "$tree"
dpkg-deb -x "$deb" "$tree"

# What the package must hold.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(
  ./usr/bin/diedre
  ./usr/bin/diedre-cli
  ./usr/share/man/man1/diedre.1.gz
  ./usr/share/man/man1/diedre-cli.1.gz
  ./usr/share/applications/diedre.desktop
  ./usr/share/icons/hicolor/scalable/apps/diedre.svg
  ./usr/share/doc/diedre/copyright
  ./usr/share/doc/diedre/changelog.Debian.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/diedre.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$listing" || fail "missing from the package: $path"
done
metainfo=("$tree"/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "expected one metainfo file"
grep -q '<launchable type="desktop-id">diedre.desktop</launchable>' "${metainfo[0]}" \
  || fail "the metainfo does not launch diedre.desktop"
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$tree/usr/share/icons/hicolor/${size}x${size}/apps/diedre.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

# Depends comes from dpkg-shlibdeps: versioned, for the C library and Qt.
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: Depends: $depends"
for lib in libc6 libstdc++6 libqt6widgets6; do
  grep -qE "(^|, )${lib//+/[+]} \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks a versioned $lib"
done
# The face the window stands in for the designed one: a bare system has none.
face=$(sed -n 's/^DIEDRE_WINDOW_FONT_PACKAGE:INTERNAL=//p' "$out/CMakeCache.txt")
[ -n "$face" ] || fail "the build names no package for the window's face"
grep -qE "(^|, )$face(,|$)" <<<"$depends" || fail "Depends lacks $face, the window's face"
# The texts hold on every target: the 80-bit extended arithmetic, whichever
# engine computes it, never the x87 unit alone.
for text in "$(dpkg-deb -f "$deb" Description)" "$(cat "${metainfo[0]}")" \
  "$(gzip -dc "$tree/usr/share/man/man1/diedre.1.gz" "$tree/usr/share/man/man1/diedre-cli.1.gz")"; do
  ! grep -q 'x87' <<<"$text" || fail "a package text ties the digits to the x87 unit: $(grep 'x87' <<<"$text")"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$(sed -n 's/^diedre-cli //p' <<<"$("${run[@]}" "$tree/usr/bin/diedre-cli" --version)")-1" ] \
  || fail "the package's version is not the programs' version"

scripts/check-man.sh "$tree/usr/share/man/man1/diedre.1.gz" "$tree/usr/share/man/man1/diedre-cli.1.gz"
desktop-file-validate "$tree/usr/share/applications/diedre.desktop"
appstreamcli validate --no-net "${metainfo[0]}"
lintian --fail-on error,warning --display-level '>=info' "$deb"

# The packaged programs run: the companion on the window's start-up points,
# and the window stays up under the offscreen platform until it is stopped.
angle=$(LC_ALL=C "${run[@]}" "$tree/usr/bin/diedre-cli" 20 50 100 90 100 80 50 150 110 70 30 10)
[ "$angle" = "126.788833558909" ] || fail "packaged diedre-cli gave $angle"
rc=0
QT_QPA_PLATFORM=offscreen timeout 2 "${run[@]}" "$tree/usr/bin/diedre" </dev/null || rc=$?
[ "$rc" -eq 124 ] || fail "packaged diedre ended by itself with $rc"
echo "package: all checks passed"
