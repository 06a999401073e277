#!/usr/bin/env bash
# Builds packages twice and compares them byte for byte: once in this tree's
# own build folder, then again from a copy of the same sources in another
# folder, later, so that neither the folders nor the time of the build may
# reach a byte of what is shipped.
#
#   scripts/reproducible.sh [KIND...]      KIND: deb, deb-arm64, windows, web (default: all four)
#
#   deb        the Debian package (package preset), build/package/diedre_*.deb
#   deb-arm64  the same for arm64 (package-arm64 preset)
#   windows    the Windows zip and installer (windows preset, build/windows/packages)
#   web        the page's folder (wasm preset, build/wasm/site)
#
# Both builds date the packages as the build does: by the caller's
# SOURCE_DATE_EPOCH, or else by the last commit. The copy is
# build/reproducible/<kind>/src, a clone of this repository holding the
# files Git tracks or would track as they are in the work tree, but dated by
# the copy, so that no file time of the sources may reach the packages.
# Installs nothing: scripts/install-deps.sh comes first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

fail() { echo "reproducible: $*" >&2; exit 1; }

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(deb deb-arm64 windows web)
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb | deb-arm64 | windows | web) ;;
    *) echo "usage: $0 [deb] [deb-arm64] [windows] [web]" >&2; exit 2 ;;
  esac
done

git rev-parse --git-dir >/dev/null 2>&1 || fail "not a Git checkout"

# What each kind builds and ships, relative to the source folder.
preset_of() {
  case "$1" in
    deb) echo package ;;
    deb-arm64) echo package-arm64 ;;
    windows) echo windows ;;
    web) echo wasm ;;
  esac
}
shipped_of() {  # the files shipped, one per line, relative to the build folder
  local build=$1
  case "$2" in
    deb | deb-arm64) (cd "$build" && ls diedre_*.deb) ;;
    windows) (cd "$build" && ls packages/*.zip packages/*-setup.exe) ;;
    web) (cd "$build" && find site -type f | LC_ALL=C sort) ;;
  esac
}

# Configures and builds one kind in the source folder $1, with the extra
# cache settings that follow; the tests are left out, which the shipped
# files do not depend on.
build() {
  local source=$1 kind=$2 preset
  shift 2
  preset=$(preset_of "$kind")
  (
    cd "$source"
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" -j "$jobs" >/dev/null
    case "$kind" in
      deb | deb-arm64)
        rm -f "build/$preset"/diedre_*.deb
        (cd "build/$preset" && cpack -G DEB >/dev/null)
        ;;
    esac
  )
}

# The sources as the work tree has them, without what Git ignores (build/),
# in a clone of this repository, whose last commit dates the packages as
# this tree's does.
copy_sources() {
  local to=$1
  rm -rf "$to"
  git clone -q --no-checkout "$root" "$to"
  git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done \
    | tar --null -T - -cf - | tar -xf - -C "$to" --touch
}

# Says which members of two differing .deb files differ.
explain_deb() {
  local a=$1 b=$2 work
  work=$(mktemp -d)
  dpkg-deb -R "$a" "$work/a" && dpkg-deb -R "$b" "$work/b"
  diff -r "$work/a" "$work/b" >&2 || true
  diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") >&2 || true
  rm -rf "$work"
}

failed=0
for kind in "${kinds[@]}"; do
  preset=$(preset_of "$kind")
  start=$SECONDS
  echo "== $kind: the $preset preset here, then again in build/reproducible/$kind/src"
  first=$root/build/$preset
  # Tests stay as this tree's build has them: the first build may be the
  # test command's own, with its tests.
  build "$root" "$kind"
  copy=$root/build/reproducible/$kind/src
  copy_sources "$copy"
  build "$copy" "$kind" -DDIEDRE_BUILD_TESTS=OFF
  second=$copy/build/$preset

  mapfile -t files < <(shipped_of "$first" "$kind")
  [ ${#files[@]} -gt 0 ] || fail "$kind: nothing shipped in $first"
  mapfile -t again < <(shipped_of "$second" "$kind")
  if [ "${files[*]}" != "${again[*]}" ]; then
    echo "reproducible: $kind: the two builds ship other files:" >&2
    diff <(printf '%s\n' "${files[@]}") <(printf '%s\n' "${again[@]}") >&2 || true
    failed=1
    continue
  fi
  differ=0
  for f in "${files[@]}"; do
    if ! cmp -s "$first/$f" "$second/$f"; then
      echo "reproducible: $kind: $f differs ($(cmp -l "$first/$f" "$second/$f" 2>/dev/null | wc -l) bytes)" >&2
      case "$f" in *.deb) explain_deb "$first/$f" "$second/$f" ;; esac
      differ=1
    fi
  done
  if [ "$differ" -eq 0 ]; then
    echo "reproducible: $kind: ${#files[@]} file(s) the same, byte for byte, in $((SECONDS - start)) s"
  else
    failed=1
  fi
done
[ "$failed" -eq 0 ] || fail "the builds differ"
