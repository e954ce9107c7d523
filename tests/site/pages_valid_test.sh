#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The site's pages are valid HTML by Debian's tidy, without a single warning, as assembled with every download
# and with none (the two shapes of the downloads table), and as installed with the program.
# Usage: pages_valid_test.sh CMAKE SOURCE_DIR TIDY
set -u
cmake=$1 source_dir=$2 tidy=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'exe' >"$scratch/keyword-pages-0-win64.exe"
printf 'zip' >"$scratch/keyword-pages-0-win64.zip"
printf 'deb' >"$scratch/keyword-pages_0_amd64.deb"
printf 'tgz' >"$scratch/keyword-pages-0.tar.gz"

assemble() {
  local out=$1 downloads=$2
  shift 2
  "$cmake" -DSOURCE_DIR="$source_dir/site" -DDOCS_DIR="$source_dir/docs" -DOUT_DIR="$out" -DHOST=www.kwpages.test \
    -DVERSION=0 -DINSTALLER="$downloads/keyword-pages-0-win64.exe" -DZIP="$downloads/keyword-pages-0-win64.zip" \
    -DDEB_FOLDER="$downloads" -DSOURCE_TARBALL="$downloads/keyword-pages-0.tar.gz" "$@" \
    -P "$source_dir/site/assemble.cmake" >/dev/null || fail "assembling into $out"
}
assemble "$scratch/with-downloads" "$scratch"
assemble "$scratch/without-downloads" "$scratch/none"
assemble "$scratch/installed" "$scratch" -DINSTALLED=ON
[ -f "$scratch/with-downloads/downloads/keyword-pages-0-win64.exe" ] || fail "the downloads were not taken"

# Every page of site/, in both shapes.
pages=0
for source in "$source_dir"/site/*.html.in; do
  name=$(basename "$source" .in)
  for page in "$scratch/with-downloads/$name" "$scratch/without-downloads/$name" "$scratch/installed/$name"; do
    if [ ! -f "$page" ]; then
      fail "${page#"$scratch"/} was not assembled"
      continue
    fi
    pages=$((pages + 1))
    # tidy exits 1 on warnings and 2 on errors, and prints each.
    report=$("$tidy" -q -e "$page" 2>&1) || fail "${page#"$scratch"/}:"$'\n'"$report"
  done
done

[ "$failures" -eq 0 ] && echo "site pages: $pages pages valid"
exit "$failures"
