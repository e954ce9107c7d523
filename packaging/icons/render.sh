#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the committed icon files from keyword-pages.svg, and the Windows installer's pictures made of it; run it
# after changing the drawing and commit the results. Needs librsvg2-bin (rsvg-convert) and imagemagick (convert), both Debian packages.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" keyword-pages.svg -o "keyword-pages-$size.png"
done
# The Windows icon (program file and window icon), in the sizes Windows asks for.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 24 32 48 64 256; do
  rsvg-convert -w "$size" -h "$size" keyword-pages.svg -o "$tmp/$size.png"
done
convert -define png:exclude-chunks=date,time "$tmp"/16.png "$tmp"/24.png "$tmp"/32.png "$tmp"/48.png "$tmp"/64.png "$tmp"/256.png \
  ../windows/keyword-pages.ico
# The installer's pictures, in the uncompressed 24-bit BMP that its pages take: the welcome and finish pages'
# picture (164 x 314) and the header picture of the other pages (150 x 57), the program's icon on the blue of its
# drawing and on white. -strip and no time chunks keep a render the same.
rsvg-convert -w 128 -h 128 keyword-pages.svg -o "$tmp/128.png"
convert -size 164x314 xc:'#2b5797' "$tmp/128.png" -geometry +18+60 -composite -strip -type TrueColor \
  BMP3:../windows/installer-welcome.bmp
convert -size 150x57 xc:white "$tmp/48.png" -geometry +96+4 -composite -strip -type TrueColor \
  BMP3:../windows/installer-header.bmp
