#!/usr/bin/env bash
# Renders the icons' PNGs from their SVGs (data/icons/*.svg) into data/icons/SIZE/; an
# SVG drawn for one size (data/icons/SIZE/NAME.svg, the program's 16 pixels) is used there.
# The PNGs are kept in the tree, so a build needs no renderer; run this after changing an
# SVG (needs rsvg-convert, Debian's librsvg2-bin). With --check it renders into a scratch
# folder and fails when a kept PNG's pixels differ from its SVG's (needs ImageMagick).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
out=.
if [ "${1:-}" = --check ]; then out=$(mktemp -d); trap 'rm -rf "$out"' EXIT; fi
status=0
for svg in *.svg; do
  for size in 16 32 48 64 128 256; do
    mkdir -p "$out/$size"
    png="$size/${svg%.svg}.png"
    drawing="$svg"
    [ -f "$size/$svg" ] && drawing="$size/$svg"
    rsvg-convert -w "$size" -h "$size" "$drawing" -o "$out/$png"
    if [ "$out" != . ] && [ "$(compare -metric AE "$out/$png" "$png" null: 2>&1)" != 0 ]; then
      echo "data/icons/$png is not what data/icons/$drawing renders: run tools/render-icons.sh"
      status=1
    fi
  done
done
exit $status
