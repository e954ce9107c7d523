#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the committed icon files from keyword-pages.svg; run it after changing the drawing and commit
# the results. Needs librsvg2-bin (rsvg-convert) and imagemagick (convert), both Debian packages.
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
