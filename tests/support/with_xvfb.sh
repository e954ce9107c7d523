#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a virtual X display of its own and returns the command's exit status.
#   with_xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] COMMAND...
# Xvfb picks the display itself (-displayfd) and takes the first number it can lock, so servers started at the
# same moment by other tests or programs never race for one, as they do when a free number is guessed from
# the lock files beforehand. Only clients holding this run's cookie may connect.
set -u
screen=1280x1024x24
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: with_xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] COMMAND..." >&2
  exit 2
fi
for tool in Xvfb xauth mcookie xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (./dev installs it)" >&2; exit 1; }
done

scratch=$(mktemp -d)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server reads every cookie in its file whatever display it is for: the real number is added once known.
# It never resets: a reset when the last client goes refuses whoever connects during it, as the next program
# started by a test may.
cookie=$(mcookie)
export XAUTHORITY=$scratch/auth
touch "$XAUTHORITY"
xauth -q add :0 . "$cookie"
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$XAUTHORITY" 3>"$scratch/display" 2>"$scratch/xvfb.log" &
server=$!
if ! read -r -t 30 number <"$scratch/display" || [ -z "$number" ]; then
  echo "FAIL: Xvfb gave no display number within 30 s:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
xauth -q add ":$number" . "$cookie"
export DISPLAY=:$number
# The command starts once a client is seen to connect: the display's number comes before the server takes every
# client, and a program started at that moment on a loaded machine may be refused.
deadline=$((SECONDS + 30))
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "FAIL: no client could connect to the virtual display :$number within 30 s:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done

"$@"
