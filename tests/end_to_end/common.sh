# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the end-to-end scripts share: failures counted, a scratch folder taken down at the end with every
# mount in it, the driver of the window (tests/hostile/program_fault_driver) and the real program started
# and watched, and pages compared byte for byte. Every wait is on a state, with a deadline. Sourced.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/support/mounts.sh
source "$here/../support/mounts.sh"
# shellcheck source=tests/support/numbers.sh
source "$here/../support/numbers.sh"

scratch=$(mktemp -d)
started=()
# Commands run at the end, once every process started here has ended (a cgroup removed, say).
at_end=()
finish() {
  local pid command
  for pid in "${started[@]}"; do
    kill -KILL "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  for command in "${at_end[@]}"; do
    eval "$command"
  done
  release_mounts
  rm -rf --one-file-system "$scratch"
}
trap 'finish 2>/dev/null' EXIT

# wait_until SECONDS COMMAND...: polls until COMMAND succeeds; false after SECONDS.
wait_until() {
  local deadline
  deadline=$(awk -v now="$EPOCHREALTIME" -v s="$1" 'BEGIN { printf "%.3f", now + s }')
  shift
  until "$@"; do
    awk -v now="$EPOCHREALTIME" -v deadline="$deadline" 'BEGIN { exit !(now < deadline) }' || return 1
    sleep 0.05
  done
}

# seconds_since START: the seconds from an $EPOCHREALTIME to now, with two decimals.
seconds_since() {
  awk -v start="$1" -v now="$EPOCHREALTIME" 'BEGIN { printf "%.2f", now - start }'
}

running() { kill -0 "$1" 2>/dev/null; }
# kill_now PID: kills a child of this shell that is still running, without bash's report of it.
kill_now() {
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
ended() { ! kill -0 "$1" 2>/dev/null; }

# exits_within PID SECONDS: true once the process (a child of this shell) has ended, with its status in
# exit_status; false if it is still running after SECONDS.
exits_within() {
  exit_status=
  wait_until "$2" ended "$1" || return 1
  wait "$1" 2>/dev/null
  exit_status=$?
}

# Keyword lists. numbered_list COUNT FORMAT: the lines printf FORMAT (with a %06d for the line's number) makes.
numbered_list() {
  LC_ALL=C awk -v n="$1" -v format="$2" 'BEGIN { for (i = 0; i < n; i++) printf format, i }'
}

# ---- The driver: the program's window on the offscreen platform, printing every message it shows.
# drive NAME FOLDER [DRIVER OPTIONS...]: starts it (behind the command in the array driver_prefix, if any),
# with its output in $scratch/NAME.out; sets pid and out.
driver_prefix=()
drive() {
  local name=$1 folder=$2
  shift 2
  out=$scratch/$name.out
  "${driver_prefix[@]}" "$driver" "$folder" "$@" >"$out" 2>"$out.errors" &
  pid=$!
  started+=("$pid")
}

said_ready() { grep -qx ready "$1"; }
said_message() { sed -n '/^ready$/,$p' "$1" | grep -qx -- --; }

# await_ready [SECONDS]: waits until the driver has prepared its folder.
await_ready() { wait_until "${1:-30}" said_ready "$out"; }

# await_message [SECONDS]: waits for the first message the driver shows after it was ready; sets message
# (without the progress lines of --watch-progress).
await_message() {
  message=
  wait_until "${1:-60}" said_message "$out" || return 1
  message=$(sed -n '/^ready$/,/^--$/p' "$out" | sed '1d;$d' | grep -v '^progress: ')
}

# ---- The real program under the display named by $DISPLAY.
# shellcheck source=tests/support/x11_windows.sh
source "$here/../support/x11_windows.sh"
# shellcheck source=tests/support/pages.sh
source "$here/../support/pages.sh"

# start_program HOME [COMMAND PREFIX...]: starts it with that home, its standard error in $scratch/stderr;
# sets pid and window, and fails if the window does not appear.
start_program() {
  local home=$1
  shift
  : >"$scratch/stderr"
  HOME=$home "$@" "$program" 2>"$scratch/stderr" &
  pid=$!
  started+=("$pid")
  window=$(wait_for_window 'for instructions' 30 --all --pid "$pid")
  [ -n "$window" ]
}

# ---- Pages.
# reference_page: the page of kw000000 as an undisturbed run on a local disk writes it, in
# $scratch/reference.html, to compare pages with; the run's message is in message, and its driver is ended.
reference_page() {
  mkdir -p "$scratch/reference/ISP"
  printf 'kw000000\r\n' >"$scratch/reference/ISP/list.txt"
  drive reference "$scratch/reference/ISP"
  await_ready && await_message || fail "reference: no closing message"
  cp "$scratch/reference/ISP/kw000000.html" "$scratch/reference.html"
  kill -TERM "$pid"
}

# pages_in FOLDER: how many .html files it holds.
pages_in() { find "$1" -maxdepth 1 -name '*.html' | wc -l; }
