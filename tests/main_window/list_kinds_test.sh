#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program under a virtual X display over keyword lists of every kind, as a user would: the list
# is put in place while the window is up, then "Make HTML web pages" is clicked. For each kind the closing
# message must appear within a bounded wait (the window never freezes), say what happened, and the program's
# peak memory (VmHWM) must stay within 3 x the list's size + 100 MB.
#   kinds: a named pipe, a link to /dev/zero, a link to /dev/urandom, a folder, one very long line, a large
#   list of short lines.
# Usage: list_kinds_test.sh PROGRAM   (on a display of its own: tests/support/with_xvfb.sh)
# KWPAGES_LONG_TESTS=1 makes the long line 200 MB and the large list 2.5 GB (minutes, and 2.5 GB of disk);
# otherwise they are 20 MB and 30 MB.
set -u
program=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/support/x11_windows.sh
source "$(dirname "$0")/../support/x11_windows.sh"
require_tools xdotool xclip xprop

# Under AddressSanitizer the memory is the sanitizer's as much as the program's: the bound is not checked.
check_memory=1
ldd "$program" | grep -q libasan && check_memory=0

# A short list may be done before the progress dialog is due; reading 2.5 GB takes seconds anywhere.
if [ "${KWPAGES_LONG_TESTS:-}" = 1 ]; then
  long_line_mb=200 list_mb=2500 wait_seconds=1800 progress=progress
else
  long_line_mb=20 list_mb=30 wait_seconds=120 progress=
fi

# Polls for the message box while the program lives.
wait_for_box() {
  local pid=$1 deadline=$((SECONDS + $2)) box
  until box=$(wait_for_message_box 1); do
    kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || return 1
  done
  echo "$box"
}

make_pipe() { mkfifo "$1"; }
make_zeros() { ln -s /dev/zero "$1"; }
make_random() { ln -s /dev/urandom "$1"; }
make_folder() { mkdir "$1"; }
make_long_line() { head -c "$((long_line_mb * 1000000))" /dev/zero | tr '\0' x >"$1"; }
# Short lines, every one a name refused before any file is touched but one in 100,000, which gets its page.
make_short_lines() {
  local lines=$((list_mb * 1000000 / 12))
  seq -f 'k/%09.0f' 1 "$lines" | sed -e '100000~100000s|/|-|' >"$1"
}

# run_case NAME MAKE EXPECTED [progress]: EXPECTED is a piece of the closing message; with "progress" the
# progress dialog must appear within 5 s of the click.
run_case() {
  local name=$1 make=$2 expected=$3 progress=${4:-}
  local home=$scratch/$name
  mkdir -p "$home/ISP"
  HOME=$home "$program" &
  local pid=$!
  local window
  window=$(wait_for_window 'for instructions' 20)
  if [ -z "$window" ]; then
    fail "$name: the window did not appear"
    kill "$pid" 2>/dev/null
    return
  fi
  # Put in place while the window is up, as the start refuses a list that is not a file.
  rm -f "$home/ISP/list.txt"
  "$make" "$home/ISP/list.txt"
  local size=0
  [ -f "$home/ISP/list.txt" ] && size=$(stat -L -c %s "$home/ISP/list.txt")
  local started=$SECONDS
  click_make_pages "$window"
  if [ -n "$progress" ] && ! wait_for_progress_dialog 5 >/dev/null; then
    fail "$name: no progress dialog within 5 s"
  fi
  local box
  if ! box=$(wait_for_box "$pid" "$wait_seconds"); then
    fail "$name: no closing message within $wait_seconds s (the program $(kill -0 "$pid" 2>/dev/null && echo froze || echo ended))"
    kill "$pid" 2>/dev/null
    return
  fi
  local took=$((SECONDS - started))
  local text
  text=$(box_text "$box")
  grep -qF -- "$expected" <<<"$text" || fail "$name: the message does not say \"$expected\": $text"
  local peak_kb bound_kb
  peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  bound_kb=$(((3 * size + 100000000) / 1024))
  [ "$check_memory" = 0 ] || [ "$peak_kb" -le "$bound_kb" ] ||
    fail "$name: peak memory $((peak_kb * 1024 / 1000000)) MB, over the bound of $((bound_kb * 1024 / 1000000)) MB"
  echo "$name: list of $((size / 1000000)) MB, message after ${took} s, peak memory $((peak_kb * 1024 / 1000000)) MB (bound $((bound_kb * 1024 / 1000000)) MB)"
  xdotool windowfocus --sync "$box" key Return
  kill "$pid"
  wait "$pid" 2>/dev/null
  rm -rf "$home"
}

run_case pipe make_pipe "list.txt in $scratch/pipe/ISP is a channel through which programs pass data (a named pipe), not a file, so no page was written."
run_case zeros make_zeros "list.txt in $scratch/zeros/ISP is a device, not a file, so no page was written."
run_case random make_random "list.txt in $scratch/random/ISP is a device, not a file, so no page was written."
run_case folder make_folder "list.txt in $scratch/folder/ISP is a folder, not a file, so no page was written."
run_case long-line make_long_line "1 keyword skipped:"
run_case short-lines make_short_lines "keywords skipped:" "$progress"

[ "$failures" -eq 0 ] && echo "list kinds: all cases passed"
exit "$failures"
