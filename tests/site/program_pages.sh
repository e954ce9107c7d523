# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# For the site's tests that write pages with the real program under a virtual X display, as a person would.
# Sourced: counts failures with fail(), holds a scratch folder removed at exit, and finds windows with
# tests/support/x11_windows.sh.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/support/x11_windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11_windows.sh"

# write_pages PROGRAM HOME LIST: starts the program with a fresh HOME, replaces the list it prepared with LIST,
# clicks "Make HTML web pages" from the keyboard and closes the closing message. Sets `caption` to the window's
# caption and `first_list` to the bytes of the list that the first start prepared (base64); the pages are in
# HOME/ISP. Fails and returns 1 when the window or the message does not come.
write_pages() {
  local program=$1 home=$2 list=$3
  mkdir -p "$home"
  HOME=$home QT_QPA_PLATFORM=xcb "$program" &
  local pid=$!
  local window box
  if ! window=$(wait_for_window 'for instructions' 60); then
    fail "the window did not appear"
    kill "$pid" 2>/dev/null
    return 1
  fi
  # shellcheck disable=SC2034 # read by the test that sources this
  caption=$(xdotool getwindowname "$window") first_list=$(base64 -w0 "$home/ISP/list.txt")
  printf '%s' "$list" >"$home/ISP/list.txt"
  # The title box has the focus at start; the third Tab reaches "Make HTML web pages".
  xdotool windowfocus --sync "$window" key Tab Tab Tab space
  if ! box=$(wait_for_message_box 60); then
    fail "no closing message"
    kill "$pid" 2>/dev/null
    return 1
  fi
  xdotool windowfocus --sync "$box" key Return
  wait_until_gone '^Keyword Pages$' 30 || fail "the closing message did not close"
  kill "$pid"
  wait "$pid" 2>/dev/null
  return 0
}
