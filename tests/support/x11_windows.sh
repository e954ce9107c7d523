# shellcheck shell=bash
# Finding windows on the X display, for the tests that drive a real program with xdotool. Sourced.
# Debian's xdotool ends a search with an X error (BadWindow), having found nothing, when any window goes away
# while it looks at it, as windows do when a program starts or closes: such a search is made again.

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

# wait_until_gone TITLE SECONDS [SEARCH_OPTIONS...]: waits until no visible window's title matches TITLE.
wait_until_gone() {
  local title=$1 deadline=$((SECONDS + $2))
  shift 2
  while [ -n "$(find_window "$title" "$@")" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
