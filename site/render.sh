#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the site's committed pictures: the banner plimbex.JPG (300 x 200) from plimbex.svg, and favicon.ico
# from the program's icon. Run it after changing a drawing and commit the results. Needs librsvg2-bin
# (rsvg-convert) and imagemagick (convert), both Debian packages.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 300 -h 200 -b white plimbex.svg -o "$tmp/banner.png"
# Full colour resolution (4:4:4) keeps the small letters sharp; -strip leaves out the dates that would change
# the file at every render.
convert "$tmp/banner.png" -strip -sampling-factor 4:4:4 -quality 92 plimbex.JPG
for size in 16 32 48; do
  rsvg-convert -w "$size" -h "$size" ../packaging/icons/keyword-pages.svg -o "$tmp/$size.png"
done
convert -define png:exclude-chunks=date,time "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" favicon.ico
