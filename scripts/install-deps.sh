#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Diedre
# need, and only those that are missing. apt-get as root, sudo otherwise.
#
#   scripts/install-deps.sh             everything: build, run and test (scripts/test.sh)
#   scripts/install-deps.sh --run       only what building and running the programs
#                                       need (scripts/run.sh)
#   scripts/install-deps.sh --package   only what building and checking the Debian
#                                       package needs (scripts/package.sh)
#   scripts/install-deps.sh --arm64     only the arm64 cross build: the cross
#                                       compiler, qemu-user, and the arm64
#                                       libraries (the arm64 architecture is
#                                       enabled in dpkg when it is not yet)
set -euo pipefail

# Building the window and the companion (release preset) and running them.
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-urw-base35
  qt6-translations-l10n
)

# The Debian package and its checks: the release build, cpack's helpers,
# lintian, the desktop entry's and the metainfo's validators, the manual
# pages rendered (groff, man), the icons' sizes (ImageMagick).
package_packages=(
  "${run_packages[@]}"
  dpkg-dev file lintian desktop-file-utils appstream groff-base man-db imagemagick
  # The Python package (python3-diedre) and its wheel: the module built with
  # Debian's pybind11 for Debian's Python, the wheel by Debian's pip,
  # setuptools and wheel, tried in a virtual environment with Debian's numpy.
  python3-dev pybind11-dev python3-numpy python3-pip python3-venv python3-setuptools python3-wheel
)

# The arm64 build (arm64 and package-arm64 presets): Debian's cross compiler,
# qemu-user to run its programs and tests, and the libraries of the arm64
# architecture beside this machine's own (multiarch).
arm64_packages=(
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user
  libc6:arm64 libstdc++6:arm64 qt6-base-dev:arm64 libgtest-dev:arm64
  libmpfr-dev:arm64 libgmp-dev:arm64
  # The Python module for arm64: Python's headers and library of that
  # architecture (co-installable, unlike the interpreter)
  libpython3.11-dev:arm64
)

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # The Python package's tests: pytest, pandas, and Dask with its
  # distributed scheduler (the Python package's own build needs are with
  # the Debian package's below)
  python3-pytest python3-pandas python3-dask python3-distributed
  python3 xvfb xauth xdotool x11-utils imagemagick dbus at-spi2-core python3-pyatspi
  heaptrack time locales-all fonts-dejavu-core fonts-urw-base35
  # localedef's sources and charmaps: the tests make locales whose decimal
  # point the separator rule refuses (';', 'e'), which no installed one has
  locales
  # Qt's own texts in the user's language; a window manager for the
  # real-window test
  qt6-translations-l10n openbox
  # Windows: the MinGW-w64 cross compiler, GoogleTest's sources, Wine to run
  # the tests (with its own fonts, as on the machines the tests were measured
  # on), NSIS for the installer (CMake itself writes the zip). Wine's
  # preloader keeps the addresses Wine needs free before anything else is
  # mapped: without it (Debian's wine64 only suggests it) the heap now and
  # then lands on the page of the data Wine shares with each program, and
  # the program fails to start, with no output, about once in a few
  # thousand starts.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  googletest wine wine64 wine64-preloader fonts-wine nsis
  "${package_packages[@]}"
  "${arm64_packages[@]}"
  # The web page and the companion on Node: emscripten (the wasm preset),
  # Node to run them, chromium for the page's tests, brotli for the page's
  # .br copies
  emscripten nodejs chromium brotli
  # The JavaScript that Debian's Node 18 loads from /usr/share/nodejs, for the
  # library module's tests on Node 18 (tests/js/node18.sh unpacks that Node
  # under the build tree, beside the installed one)
  node-cjs-module-lexer node-undici
  # The page's tests in the two other engines that users have: Gecko
  # (firefox-esr, driven over WebDriver BiDi) and WebKit (WebKitGTK's
  # MiniBrowser through WebKitWebDriver, on a private Xvfb, listed above)
  firefox-esr webkit2gtk-driver
)

web_tests=yes
case "${1:-}" in
  "") ;;
  --run) packages=("${run_packages[@]}"); web_tests=no ;;
  --package) packages=("${package_packages[@]}"); web_tests=no ;;
  --arm64) packages=("${package_packages[@]}" "${arm64_packages[@]}"); web_tests=no ;;
  *) echo "usage: $0 [--run | --package | --arm64]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm comes with some builds of nodejs (which then conflict with Debian's npm).
if [ "$web_tests" = yes ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

# The page's tests' npm packages, as pinned by tests/web/package-lock.json,
# installed again when the lock file is newer than what is installed.
node_packages() {
  [ "$web_tests" = yes ] || return 0
  local web
  web="$(dirname "$0")/../tests/web"
  if [ ! -f "$web/node_modules/.package-lock.json" ] ||
    [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund)
  fi
  # The library module's test tools (TypeScript), as tests/js pins them.
  local js
  js="$(dirname "$0")/../tests/js"
  if [ ! -f "$js/node_modules/.package-lock.json" ] ||
    [ "$js/package-lock.json" -nt "$js/node_modules/.package-lock.json" ]; then
    (cd "$js" && npm ci --ignore-scripts --no-audit --no-fund)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  node_packages
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# The :arm64 packages need the arm64 architecture in dpkg (apt-get update below
# then reads its lists).
if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' &&
  ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${as_root[@]}" dpkg --add-architecture arm64
fi
# Another apt at work (an automatic upgrade, a second install) holds its
# locks: wait for it, up to 10 minutes, rather than fail at once. apt-get
# waits for dpkg's lock when told; the lock of the package lists, which
# `apt-get update` takes, it does not wait for in Debian 12, so that step is
# tried again while the lock is what stops it.
lock_wait=600
apt_get() { "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=$lock_wait "$@"; }
update_lists() {
  local deadline=$((SECONDS + lock_wait)) log rc
  log=$(mktemp)
  while :; do
    rc=0
    apt_get update -q 2>&1 | tee "$log" || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -q 'Could not get lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      return "$rc"
    fi
    echo "install-deps: another apt holds the package lists; trying again in 5 s" >&2
    sleep 5
  done
}
update_lists
apt_get install -y -q --no-install-recommends "${missing[@]}"
node_packages
