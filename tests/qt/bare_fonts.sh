#!/usr/bin/env bash
# Runs a program as on a system whose only faces are those of the Debian
# packages named: fontconfig is given a setting of its own that lists just
# their font files (linked into a scratch folder) and keeps the system's
# rules (aliases, hinting), so that every other face installed here is
# hidden. The packages must be installed (scripts/install-deps.sh).
#
#   bare_fonts.sh "<package>..." <program> [argument...]
set -euo pipefail

packages=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/fonts" "$work/cache"

found=0
for package in $packages; do
  files=$(dpkg-query -L "$package" 2>/dev/null) \
    || { echo "bare_fonts: the package $package is not installed (scripts/install-deps.sh)" >&2; exit 1; }
  while IFS= read -r file; do
    case "$file" in
      *.ttf | *.otf | *.t1 | *.pfb)
        [ -f "$file" ] || continue
        ln -sf "$file" "$work/fonts/"
        found=$((found + 1))
        ;;
    esac
  done <<<"$files"
done
[ "$found" -gt 0 ] || { echo "bare_fonts: no font file in $packages" >&2; exit 1; }

cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fonts</dir>
  <cachedir>$work/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONF
echo "bare_fonts: $found font files of: $packages"
FONTCONFIG_FILE=$work/fonts.conf "$@"
