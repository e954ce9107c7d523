#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A page written by the real program, looked at in a real browser with the promotion host mapped to a local
# server of the assembled site (browser_check.py): its banner shows, leads to the home page and from there to
# the help, and every link and picture of the site answers; and a page whose keyword holds accents and a
# character beyond the first 65,536 reads right when served, as by default, without a charset.
# Usage: banner_in_browser_test.sh PROGRAM HOST CMAKE SOURCE_DIR   (run on an X display: tests/support/with_xvfb.sh)
set -u
program=$1 host=$2 cmake=$3 source_dir=$4
here=$(dirname "$0")
# shellcheck source=tests/site/program_pages.sh
source "$here/program_pages.sh"

"$cmake" -DSOURCE_DIR="$source_dir/site" -DDOCS_DIR="$source_dir/docs" -DOUT_DIR="$scratch/site" -DHOST="$host" \
  -DVERSION=0 -DINSTALLER= -DZIP= -DDEB_FOLDER="$scratch/none" -P "$source_dir/site/assemble.cmake" >/dev/null ||
  fail "the site was not assembled"

keyword=$'caf\xc3\xa9 cr\xc3\xa8me \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80'
if write_pages "$program" "$scratch/home" $'garden shears\r\n'"$keyword"$'\r\n'; then
  page="$scratch/home/ISP/garden shears.html"
  if [ -f "$page" ] && [ -f "$scratch/home/ISP/$keyword.html" ]; then
    python3 "$here/browser_check.py" --site "$scratch/site" --host "$host" --page "$page" \
      --keyword-page "$scratch/home/ISP/$keyword.html" --keyword "$keyword" ||
      fail "the browser check; the site's folder holds: $(ls -A "$scratch/site" 2>&1 | tr '\n' ' ')"
  else
    fail "the program wrote no page: $(ls "$scratch/home/ISP")"
  fi
fi

[ "$failures" -eq 0 ] && echo "banner in a browser: all checks passed"
exit "$failures"
