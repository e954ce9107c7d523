#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program under a virtual X display, as a user would:
#  - with a fresh home folder it shows its window and prepares ~/ISP/list.txt;
#  - with no home folder, or one it cannot write in, it shows one critical message, no window, and exits
#    non-zero;
#  - with a home folder whose name is not UTF-8 it says so, naming the folder by its bytes.
# Usage: program_start_test.sh PROGRAM   (on a display of its own: tests/support/with_xvfb.sh)
set -u
program=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/support/x11_windows.sh
source "$(dirname "$0")/../support/x11_windows.sh"
require_tools xdotool xclip

# The one place for the texts this test expects of the program.
not_utf8_text='lat\xE9x has a name whose letters Keyword Pages cannot read'

# A window titled exactly "Keyword Pages" is the message box; the main window's caption is longer.
# start_and_expect_refusal HOME [TEXT]: TEXT, if given, is a part of the box's message.
start_and_expect_refusal() {
  local home=$1 expected=${2:-}
  if [ "$home" = unset ]; then
    env -u HOME "$program" &
  else
    HOME=$home "$program" &
  fi
  local pid=$!
  local box
  box=$(wait_for_window '^Keyword Pages$' 20)
  if [ -z "$box" ]; then
    fail "no message box for home $home"
    kill "$pid" 2>/dev/null
    return
  fi
  [ -z "$(find_window 'for instructions')" ] || fail "the window was shown for home $home"
  if [ -n "$expected" ]; then
    local text
    text=$(box_text "$box")
    [[ $text == *"$expected"* ]] || fail "the message for home $home does not say '$expected': $text"
  fi
  xdotool windowfocus --sync "$box" key Return
  wait "$pid"
  local status=$?
  [ "$status" -ne 0 ] || fail "exit status 0 for home $home"
  [ "$home" = unset ] || [ -z "$home" ] || [ ! -e "$home/ISP" ] || fail "something was made in $home"
}

# A fresh home: the window comes up and the list holds the promotion URL.
mkdir "$scratch/fresh"
HOME=$scratch/fresh "$program" &
pid=$!
window=$(wait_for_window 'for instructions' 20)
[ -n "$window" ] || fail "the window did not appear"
if [ "${KWPAGES_PROMOTION_HOST:-www.kwpages.test}" != www.kwpages.test ]; then
  echo "SKIPPED: the list's check expects the promotion host www.kwpages.test; this build is for $KWPAGES_PROMOTION_HOST"
elif ! printf 'http://www.kwpages.test\r\n' | cmp -s - "$scratch/fresh/ISP/list.txt"; then
  fail "list.txt of a fresh start does not hold the promotion URL and CR LF"
fi
kill "$pid"
wait "$pid" 2>/dev/null

# No home folder: without one the pages would go into /ISP.
start_and_expect_refusal unset
start_and_expect_refusal ""
[ ! -e /ISP ] || fail "/ISP exists after a start without a home folder"
start_and_expect_refusal "$scratch/missing/home"
touch "$scratch/home-is-a-file"
start_and_expect_refusal "$scratch/home-is-a-file"
# A home folder that exists, named in bytes that are not UTF-8: Qt cannot name it, and the message says so.
not_utf8_home=$scratch/lat$'\xe9'x
mkdir "$not_utf8_home"
start_and_expect_refusal "$not_utf8_home" "$not_utf8_text"
if [ "$(id -u)" -ne 0 ]; then
  # Permissions bind only users other than root.
  mkdir "$scratch/read-only" && chmod 555 "$scratch/read-only"
  start_and_expect_refusal "$scratch/read-only"
fi

[ "$failures" -eq 0 ] && echo "program start: all cases passed"
exit "$failures"
