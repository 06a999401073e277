#!/usr/bin/env bash
# Builds the Python package twice from one build of its module: the Debian
# package python3-diedre, beside the programs' package, and the wheel; then
# checks them: lintian with no error and no warning other than those
# python/debian/lintian-overrides keeps with a reason, the files the package
# holds, Depends from dpkg-shlibdeps and the interpreter's ABI, the same
# module in both, and the packaged module imported and computing.
#
#   scripts/package-python.sh          # build/package/python3-diedre_<version>_amd64.deb
#                                      # and build/package/diedre-<version>-cp3X-cp3X-linux_x86_64.whl
#   scripts/package-python.sh arm64    # cross-built: build/package-arm64/python3-diedre_<version>_arm64.deb
#                                      # (the wheel is this machine's only)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
fail() { echo "package-python: $*" >&2; exit 1; }

preset=package
arch=$(dpkg --print-architecture)
triplet=$(gcc -dumpmachine)
strip=strip
case "${1:-}" in
  "") scripts/install-deps.sh --package ;;
  arm64)
    preset=package-arm64 arch=arm64 triplet=aarch64-linux-gnu strip=aarch64-linux-gnu-strip
    scripts/install-deps.sh --arm64
    ;;
  *) echo "usage: $0 [arm64]" >&2; exit 2 ;;
esac
out=build/$preset
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" --target diedre_python diedre-cli

# shellcheck source=/dev/null
. "$out/python/package-facts.sh"
[ -n "$version" ] && [ -n "$epoch" ] && [ -n "$release_date" ] && [ -n "$maintainer" ] && [ -n "$py_version" ] \
  || fail "the build folder lacks the release's facts"
py_next=${py_version%.*}.$((${py_version#*.} + 1))

# The tree: what the python component installs, under /usr.
tree=$out/python3-diedre
rm -rf "$tree"
DESTDIR=$PWD/$tree cmake --install "$out" --component python --prefix /usr >/dev/null
pkgdir=$tree/usr/lib/python3/dist-packages/diedre
modules=("$pkgdir"/_diedre.cpython-*-"$triplet".so)
[ ${#modules[@]} -eq 1 ] && [ -f "${modules[0]}" ] || fail "expected one module for $triplet: ${modules[*]}"
module=${modules[0]}
# As the wheel strips it (python/setup.py).
"$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$module"
chmod 0644 "$module"
doc=$tree/usr/share/doc/python3-diedre
install -d "$doc" "$tree/usr/share/lintian/overrides"
install -m 0644 "$out/packaging/copyright" "$doc/copyright"
sed -e "s/@VERSION@/$deb_version/" -e "s/@MAINTAINER@/$maintainer/" \
  -e "s/@DATE@/$release_date/" \
  python/debian/changelog.in | gzip -9 -n > "$doc/changelog.Debian.gz"
install -m 0644 python/debian/lintian-overrides "$tree/usr/share/lintian/overrides/python3-diedre"

# Depends: the libraries the module links (dpkg-shlibdeps, which wants a
# debian/control to read), the interpreter's ABI, numpy.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/debian"
printf 'Source: diedre\n\nPackage: python3-diedre\nArchitecture: any\n' > "$scratch/debian/control"
shlibs=$(cd "$scratch" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O -e "$OLDPWD/$module" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || fail "dpkg-shlibdeps gave no Depends for $module"
depends="$shlibs, python3 (<< $py_next), python3 (>= $py_version~), python3-numpy"

install -d "$tree/DEBIAN"
(cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$tree/DEBIAN/md5sums"
chmod 0644 "$tree/DEBIAN/md5sums"
size=$(du -k -s --exclude=DEBIAN "$tree" | cut -f1)
cat > "$tree/DEBIAN/control" <<CONTROL
Package: python3-diedre
Source: diedre
Version: $deb_version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Suggests: python3-pandas, python3-dask, python3-distributed, diedre
Section: python
Priority: optional
Homepage: $homepage
Description: angle between two planes that share an edge, for Python 3
 import diedre gives Python programs the angle Diedre's window computes
 between two planes that share an edge, from the coordinates of four points,
 with the same digits and the same French messages: one case at a time, numpy
 arrays and pandas DataFrames of many cases computed on worker threads, and
 Dask DataFrames partition by partition.
 .
 Diedre calcule l'angle dièdre de deux plans de l'espace qui partagent une
 arête ; ce paquet le donne aux programmes Python, avec les mêmes chiffres et
 les mêmes messages que la fenêtre.
CONTROL
chmod 0644 "$tree/DEBIAN/control"
find "$tree" -type d -exec chmod 0755 {} +
find "$tree" -exec touch --no-dereference -d "@$epoch" {} +
deb=$out/python3-diedre_${deb_version}_$arch.deb
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null
echo "package-python: $deb, $(stat -c %s "$deb") bytes"
echo "package-python: Depends: $(dpkg-deb -f "$deb" Depends)"

listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in __init__.py __init__.pyi _diedre.pyi dask.py py.typed "${module##*/}"; do
  grep -qxF "./usr/lib/python3/dist-packages/diedre/$path" <<<"$listing" || fail "missing from the package: $path"
done
lintian --fail-on error,warning --display-level '>=info' "$deb"

# The packaged module, imported from the package's files alone.
unpacked=$out/python3-diedre-unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
if [ "$preset" = package ]; then
  site=$PWD/$unpacked/usr/lib/python3/dist-packages
  angle=$(cd / && PYTHONPATH=$site PYTHONNOUSERSITE=1 \
    /usr/bin/python3 -c "import diedre; print(diedre.angle_text(20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10))")
  [ "$angle" = 126.788833558909 ] || fail "the packaged module gave $angle"

  # The wheel from the same build: the same module, byte for byte.
  work=$scratch/wheel
  cp -r python "$work"
  rm -rf "$work/build" "$work/"*.egg-info
  rm -f "$out"/diedre-"$version"-*.whl
  DIEDRE_BUILD_DIR=$PWD/$out SOURCE_DATE_EPOCH=$epoch /usr/bin/python3 -m pip wheel --no-build-isolation \
    --no-deps --no-index --disable-pip-version-check --no-cache-dir -q -w "$out" "$work"
  wheels=("$out"/diedre-"$version"-*.whl)
  [ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || fail "expected one wheel: ${wheels[*]}"
  echo "package-python: ${wheels[0]}, $(stat -c %s "${wheels[0]}") bytes"
  /usr/bin/python3 - "${wheels[0]}" "$module" <<'PY'
import sys, zipfile, pathlib
wheel, module = sys.argv[1], pathlib.Path(sys.argv[2])
with zipfile.ZipFile(wheel) as z:
    data = z.read(f"diedre/{module.name}")
if data != module.read_bytes():
    sys.exit("package-python: the wheel's module is not the package's")
PY
else
  readelf -h "$module" | grep -q 'AArch64' || fail "the arm64 module is not AArch64"
  # Under qemu-aarch64: Debian's arm64 interpreter and numpy, which cannot be
  # installed beside this machine's, unpacked from their packages into a
  # folder of their own (kept for the next run), with this machine's
  # pure-Python pytest; the package's tests of one case and of batches run
  # there against the arm64 companion, itself under qemu.
  root=$out/python-root
  if [ ! -x "$root/usr/bin/python$py_version" ]; then
    rm -rf "$root" "$out/python-debs"
    mkdir -p "$out/python-debs"
    (cd "$out/python-debs" && apt-get download -q \
      "python$py_version-minimal:arm64" "libpython$py_version-minimal:arm64" "libpython$py_version-stdlib:arm64" \
      python3-numpy:arm64 libblas3:arm64 liblapack3:arm64 libgfortran5:arm64 libexpat1:arm64 zlib1g:arm64 \
      libffi8:arm64 libbz2-1.0:arm64 liblzma5:arm64 libcrypt1:arm64 libuuid1:arm64 2>&1 | grep -v '^W:' || true)
    for p in "$out"/python-debs/*.deb; do dpkg-deb -x "$p" "$root"; done
  fi
  testlib=$out/python-testlib
  rm -rf "$testlib" && mkdir -p "$testlib"
  for m in pytest _pytest pluggy iniconfig packaging attr py.py; do
    ln -s "/usr/lib/python3/dist-packages/$m" "$testlib/$m"
  done
  printf '#!/bin/sh\nexec qemu-aarch64 -L / "%s" "$@"\n' "$PWD/$out/cli/diedre-cli" > "$testlib/diedre-cli"
  chmod +x "$testlib/diedre-cli"
  lib=$PWD/$root/usr/lib/aarch64-linux-gnu
  site=$PWD/$unpacked/usr/lib/python3/dist-packages
  (cd "$scratch" && LD_LIBRARY_PATH=$lib:$lib/blas:$lib/lapack:$PWD/$root/lib/aarch64-linux-gnu \
    PYTHONPATH=$site:$OLDPWD/$testlib:$OLDPWD/python/tests DIEDRE_CLI=$OLDPWD/$testlib/diedre-cli \
    DIEDRE_SOURCE_DIR=$OLDPWD DIEDRE_UNDER_EMULATOR=1 PYTHONDONTWRITEBYTECODE=1 LC_ALL=C.UTF-8 \
    qemu-aarch64 -L / "$OLDPWD/$root/usr/bin/python$py_version" -m pytest -q -p no:cacheprovider \
    --rootdir="$OLDPWD/python/tests" "$OLDPWD/python/tests/test_api.py" "$OLDPWD/python/tests/test_batch.py") \
    || fail "the arm64 module's tests failed under qemu-aarch64"
fi
echo "package-python: all checks passed"
