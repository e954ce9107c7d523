# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Finding windows on the X display, for the tests that drive a real program with xdotool. Sourced.
# Debian's xdotool ends a search with an X error (BadWindow), having found nothing, when any window goes away
# while it looks at it, as windows do when a program starts or closes: such a search is made again.

# require_tools TOOL...: ends the test, naming what is missing, unless every TOOL is a command or file here.
# The tests install nothing: ./dev does.
require_tools() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || [ -e "$tool" ] || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "FAIL: missing on this machine: ${missing[*]} (./dev installs what the tests need)"
  exit 1
}

# find_windows SEARCH_ARGS...: the ids of the windows "xdotool search SEARCH_ARGS..." finds, one per line.
find_windows() {
  local output
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    output=$(xdotool search "$@" 2>&1)
    grep -q 'X Error' <<<"$output" || break
    sleep 0.1
  done
  grep -E '^[0-9]+$' <<<"$output"
}

# find_window TITLE [SEARCH_OPTIONS...]: the id of a visible window whose title matches TITLE, or nothing.
find_window() {
  local title=$1
  shift
  find_windows --onlyvisible "$@" --name "$title" | head -n 1
}

# wait_for_window TITLE SECONDS [SEARCH_OPTIONS...]: waits for such a window and prints its id; fails after
# SECONDS without one, so that a missing window fails its check instead of hanging the test.
wait_for_window() {
  local title=$1 deadline=$((SECONDS + $2)) id
  shift 2
  while id=$(find_window "$title" "$@") && [ -z "$id" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
  echo "$id"
}

# The program's message boxes and its progress dialog bear its title; the dialog has the window role "progress".
is_progress_dialog() { xprop -id "$1" WM_WINDOW_ROLE 2>/dev/null | grep -q '"progress"'; }

# wait_for_message_box SECONDS [SEARCH_OPTIONS...]: waits for a message box of the program and prints its id; fails
# after SECONDS without one.
wait_for_message_box() {
  local deadline=$((SECONDS + $1)) id
  shift
  for (( ; ; )); do
    for id in $(find_windows --onlyvisible "$@" --name '^Keyword Pages$'); do
      is_progress_dialog "$id" || { echo "$id"; return 0; }
    done
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# wait_for_progress_dialog SECONDS [SEARCH_OPTIONS...]: the same for the progress dialog of a run.
wait_for_progress_dialog() {
  local deadline=$((SECONDS + $1)) id
  shift
  for (( ; ; )); do
    for id in $(find_windows --onlyvisible "$@" --name '^Keyword Pages$'); do
      is_progress_dialog "$id" && { echo "$id"; return 0; }
    done
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# wait_until_gone TITLE SECONDS [SEARCH_OPTIONS...]: waits until no visible window's title matches TITLE.
wait_until_gone() {
  local title=$1 deadline=$((SECONDS + $2))
  shift 2
  while [ -n "$(find_window "$title" "$@")" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# click_control WINDOW LEFT TOP WIDTH HEIGHT: clicks the middle of a control of the program's window, given where
# the window places it, in 1/1440 inch at 96 dots an inch: 15 to a pixel. With no window manager on the virtual
# display the window has no frame, so these are the X window's own coordinates, on Linux and under Wine alike.
click_control() {
  local window=$1 left=$2 top=$3 width=$4 height=$5
  xdotool mousemove --window "$window" $(((2 * left + width) / 30)) $(((2 * top + height) / 30)) click 1
}

# click_make_pages WINDOW: clicks "Make HTML web pages" (Command1).
click_make_pages() { click_control "$1" 3840 6000 5175 495; }

# click_write_keywords WINDOW: clicks "write keywords" (Command3).
click_write_keywords() { click_control "$1" 0 6120 2655 375; }

# copy_text_at WINDOW X Y: the text of what lies at X, Y of the window (pixels), selected and copied as a user
# would, with a click there, Ctrl+A and Ctrl+C. The clipboard first holds a mark, so that the copy is seen to
# have arrived once the mark is gone; fails after 10 s without it. xclip returns before the copy it leaves in
# the background has taken the clipboard: the click waits until the mark can be read, or that copy could take
# the clipboard after the program's and the mark would stay.
copy_text_at() {
  local window=$1 x=$2 y=$3 mark=kwpages-nothing-copied-yet text deadline=$((SECONDS + 10))
  printf '%s' "$mark" | xclip -i -selection clipboard >/dev/null 2>&1
  until [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$mark" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "(the clipboard did not take the mark within 10 s)"
      return 1
    fi
    sleep 0.05
  done
  xdotool mousemove --window "$window" "$x" "$y" click 1 key ctrl+a ctrl+c
  while text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null); [ -z "$text" ] || [ "$text" = "$mark" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "(nothing was copied within 10 s)"
      return 1
    fi
    sleep 0.1
  done
  printf '%s\n' "$text"
}

# box_text BOX: the text of a message box, copied from beside its icon.
box_text() { copy_text_at "$1" 80 20; }
