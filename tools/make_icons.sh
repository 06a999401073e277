#!/usr/bin/env bash
# Writes the application icon at the hicolor sizes below 256 pixels,
# packaging/icons/diedre-<N>.png, scaled down from form/mainicon.png (the
# 256-pixel icon, installed as it is). Rerun it after redrawing the icon
# (tools/draw_picture.cpp), look at the output and commit it.
#
#   tools/make_icons.sh
#
# Needs ImageMagick. The files carry no time stamp or other metadata, so a
# rerun with the same ImageMagick gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

source=form/mainicon.png
for size in 16 22 24 32 48 64 128; do
  out=packaging/icons/diedre-${size}.png
  convert "$source" -filter Lanczos -resize "${size}x${size}" -strip \
          -define png:exclude-chunks=date,time,tIME "PNG32:${out}"
  echo "$out: $(identify -format '%wx%h %[channels]' "$out")"
done
