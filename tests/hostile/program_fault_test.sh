#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs disturbed from outside the process, with every page in the folder checked whole afterwards:
#  - the real program under a virtual X display, driven like a person: asked to end (SIGTERM, SIGHUP) while no
#    run is going it quits at once; killed (SIGKILL) during a run it leaves whole pages only; asked to end
#    during a run it stops writing, tells the outcome on standard error instead of in a box, and ends; either
#    way it ends by the signal it was asked with, as its default action would;
#  - the driver, which runs the same window over the real file system and prints the messages it shows:
#    killed (SIGKILL) or asked to end (SIGTERM) at random moments of runs, after which the closing message
#    (or, for a run that the request ended, standard error) tells the pages written, and the next start
#    removes what an ended process left unnamed, and only that;
#    the folder renamed and replaced by a link during a run, after which nothing is in the link's folder and
#    the message says keywords were skipped; a file-size limit that one page passes, which skips that page.
# KWPAGES_LONG_TESTS=1 kills many more times over longer lists. The figures are printed at the end.
# Usage: program_fault_test.sh PROGRAM DRIVER   (on a display of its own: tests/support/with_xvfb.sh)
set -u
program=$1
driver=$2
if [ "${KWPAGES_LONG_TESTS:-0}" = 1 ]; then
  kills=40 keywords=100000
else
  kills=2 keywords=5000
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/support/x11_windows.sh
source "$(dirname "$0")/../support/x11_windows.sh"
# shellcheck source=tests/support/pages.sh
source "$(dirname "$0")/../support/pages.sh"
# shellcheck source=tests/support/numbers.sh
source "$(dirname "$0")/../support/numbers.sh"
require_tools xdotool perl prlimit

# Keywords kw000000, kw000001, ... one per line with CR LF.
make_list() {
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "kw%06d\r\n", i }'
}

# The page of a keyword drawn at random from the list: a run is disturbed the moment it has written that page,
# somewhere from its first page to its last, after which comes the flush. (A moment drawn in seconds lands after
# the run as often as not, a run of the short list taking a fifth of a second here and more on a busy machine.)
random_page() {
  printf 'kw%06d.html' $(((RANDOM * 32768 + RANDOM) % keywords))
}

# The outcome of a run that a termination request ended, as the program writes it on standard error (in the
# file given), from its first line on.
ended_run_outcome() {
  sed -n '/^\(The run was cancelled after \|HTML files created in \)/,$p' "$1"
}

# Waits for the process to end, and sets status; fails unless it ends within a minute.
await_end() {
  local what=$1 i
  for i in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$what: it did not end"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
}

# The status a shell sees of a process that the signal ended.
ended_by() { echo $((128 + $(kill -l "$1"))); }

# Waits for the process to end; fails unless it exits with the given status within a minute.
expect_exit() {
  await_end "$2"
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
}

# Prints "pages broken" for a working folder: each kwNNNNNN.html must hold exactly the page of kw000000 with
# its own keyword in place; any other file but list.txt is broken too, and named.
check_kw_pages() { check_pages "$scratch/reference.html" kw000000 "$1"; }

# ---- The driver. Starts it over a folder (run, or --no-run) behind an optional command such as prlimit.
drive() {
  local folder=$1 mode=$2
  shift 2
  out=$scratch/driver.out
  "$@" "$driver" "$folder" "$mode" >"$out" 2>"$out.errors" &
  pid=$!
}

# Waits until the driver has prepared its folder.
await_ready() {
  local i
  for i in $(seq 300); do
    grep -qx ready "$out" && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the first message the driver shows; sets message.
await_message() {
  local i
  for i in $(seq 1200); do
    if grep -qx -- -- "$out"; then
      message=$(sed -n '/^ready$/,/^--$/p' "$out" | sed '1d;$d')
      return 0
    fi
    sleep 0.1
  done
  message=
  return 1
}

# The page of kw000000 from a run that nobody disturbs, and how long a whole run of the list takes.
make_list "$keywords" >"$scratch/list.txt"
folder=$scratch/whole/ISP
mkdir -p "$folder"
cp "$scratch/list.txt" "$folder/"
drive "$folder" run
await_ready || fail "the driver did not start"
began=$(date +%s.%N)
await_message || fail "no closing message after a whole run"
run_seconds=$(awk -v began="$began" -v ended="$(date +%s.%N)" 'BEGIN { printf "%.2f", ended - began }')
[ "$message" = "HTML files created in $folder directory." ] || fail "a whole run said: $message"
cp "$folder/kw000000.html" "$scratch/reference.html"
read -r pages broken < <(check_kw_pages "$folder")
[ "$pages" -eq "$keywords" ] && [ "$broken" -eq 0 ] || fail "a whole run: $pages pages, $broken broken"
kill -TERM "$pid"
expect_exit "$(ended_by TERM)" "SIGTERM after a run"
rm -rf "$scratch/whole"

killed=0 during_run=0 checked=0
# Kills the driver at a random moment of a run, checks the folder, then starts it again over the same folder.
kill_during_run() {
  local signal=$1 folder=$scratch/$1-$2/ISP page what
  page=$(random_page)
  what="$1 $2 at $page"
  mkdir -p "$folder"
  cp "$scratch/list.txt" "$folder/"
  drive "$folder" run
  await_ready || fail "$what: the driver did not start"
  once_there 60 "$folder/$page" signal "$signal" "$pid" || {
    fail "$what: the run never wrote $page"
    kill -s "$signal" "$pid"
  }
  killed=$((killed + 1))
  if [ "$signal" = TERM ]; then
    # A run that the request ended tells its outcome on standard error; after the closing message the request
    # only quits. Either way the process ends by the signal.
    await_end "$what"
    [ "$status" -eq "$(ended_by TERM)" ] || fail "$what: exit status $status after SIGTERM"
    if grep -qx -- -- "$out"; then
      await_message
    else
      message=$(ended_run_outcome "$out.errors")
    fi
  else
    wait "$pid" 2>/dev/null
  fi
  read -r pages broken < <(check_kw_pages "$folder")
  checked=$((checked + pages))
  [ "$broken" -eq 0 ] || fail "$what: $broken broken files beside $pages whole pages"
  [ "$pages" -lt "$keywords" ] && during_run=$((during_run + 1))
  if [ "$signal" = TERM ]; then
    # The disk may not have confirmed the pages within the moment a request leaves it.
    case ${message%%$'\n\nThe disk had not yet confirmed '*} in
      "The run was cancelled after $(number "$pages") of $(number "$keywords") keywords: $(number "$pages") pages written in $folder.") ;;
      "HTML files created in $folder directory.") [ "$pages" -eq "$keywords" ] || fail "$what: $message" ;;
      *) fail "$what: $pages pages, but the outcome said: $message" ;;
    esac
  fi

  # What a killed run leaves on a file system without unnamed files, beside the file that a live copy of the
  # program is writing, which it holds locked; a process number, even of a running process, keeps nothing.
  local abandoned=.kwpages-2147483644-1.tmp running=.kwpages-$$-1.tmp held=.kwpages-2147483644-2.tmp held_fd
  touch "$folder/$abandoned" "$folder/$running"
  exec {held_fd}>"$folder/$held"
  flock -n "$held_fd" || fail "$what: could not lock $held"
  drive "$folder" --no-run
  await_ready || fail "$what: the driver did not start again"
  [ ! -e "$folder/$abandoned" ] || fail "$what: the next start left $abandoned"
  [ ! -e "$folder/$running" ] || fail "$what: the next start kept $running, held by no copy, for its process number"
  [ -e "$folder/$held" ] || fail "$what: the next start removed the file that a live copy holds"
  exec {held_fd}>&-
  rm -f "$folder/$held"
  read -r pages broken < <(check_kw_pages "$folder")
  [ "$broken" -eq 0 ] || fail "$what: $broken broken files after the next start"
  kill -TERM "$pid"
  expect_exit "$(ended_by TERM)" "$what: SIGTERM while no run is going"
  rm -rf "$scratch/$1-$2"
}
for i in $(seq "$kills"); do
  kill_during_run KILL "$i"
  kill_during_run TERM "$i"
done

# The folder renamed and replaced by a link to another folder once the run has written its first pages (the
# moment it has: with 99,900 pages to go, the run is still going).
home=$scratch/swap
mkdir -p "$home/ISP" "$home/other"
make_list 100000 >"$home/ISP/list.txt"
drive "$home/ISP" run
once_there 60 "$home/ISP/kw000100.html" sh -c 'mv -- "$1" "$1.moved" && ln -s -- "$2" "$1"' swap "$home/ISP" \
  "$home/other" || fail "swap: no page was written, or the folder could not be swapped"
await_message || fail "swap: no closing message"
read -r pages broken < <(check_kw_pages "$home/ISP.moved")
[ -z "$(ls -A "$home/other")" ] || fail "swap: pages were written into the folder the link leads to"
[ "$broken" -eq 0 ] || fail "swap: $broken broken files"
case $message in
  "$(number "$pages") pages written in $home/ISP; $(number $((100000 - pages))) keywords skipped:"$'\n\n'"$(number $((100000 - pages))) keywords got no page: the working folder was moved, deleted or replaced during the run."*) ;;
  *) fail "swap: $pages pages in the moved folder, but the message said: $message" ;;
esac
kill -TERM "$pid"
expect_exit "$(ended_by TERM)" "swap: SIGTERM while no run is going"
swapped="$pages pages before the folder was moved, $((100000 - pages)) keywords skipped"

# A file-size limit that the long keyword's page passes and the short ones' do not.
folder=$scratch/limit/ISP
mkdir -p "$folder"
printf 'small\r\n%s\r\nafter\r\n' "$(printf 'k%.0s' $(seq 200))" >"$folder/list.txt"
drive "$folder" run prlimit --fsize=800
await_message || fail "limit: no closing message"
case $message in
  "2 pages written in $folder; 1 keyword skipped:"*" got no page: a limit on the size of the files this program may write was met (File too large). Start the program without that limit."*) ;;
  *) fail "limit: the message said: $message" ;;
esac
[ "$(ls "$folder")" = "$(printf 'after.html\nlist.txt\nsmall.html')" ] || fail "limit: the folder holds $(ls -A "$folder")"
kill -TERM "$pid"
expect_exit "$(ended_by TERM)" "limit: SIGTERM while no run is going"

# ---- The program itself, with its own message boxes.
start() {
  HOME=$1 "$program" 2>>"$scratch/stderr" &
  pid=$!
  window=$(wait_for_window 'for instructions' 30 --all --pid "$pid")
  [ -n "$window" ]
}

# start_run HOME SIGNAL: a click on "Make HTML web pages" with a list of 100,000 keywords, and SIGNAL sent the
# moment the run has written its 101st page, 99,900 pages before its end.
start_run() {
  mkdir -p "$1/ISP"
  make_list 100000 >"$1/ISP/list.txt"
  start "$1" || fail "$1: the window did not appear"
  click_make_pages "$window"
  once_there 60 "$1/ISP/kw000100.html" signal "$2" "$pid" || {
    fail "$1: the run wrote no page"
    kill -s "$2" "$pid"
  }
}

for signal in TERM HUP; do
  mkdir -p "$scratch/idle-$signal"
  start "$scratch/idle-$signal" || fail "idle $signal: the window did not appear"
  kill -s "$signal" "$pid"
  expect_exit "$(ended_by "$signal")" "the program, SIG$signal while no run is going"
done

start_run "$scratch/program-KILL" KILL
wait "$pid" 2>/dev/null
read -r pages broken < <(check_kw_pages "$scratch/program-KILL/ISP")
[ "$broken" -eq 0 ] || fail "the program, SIGKILL: $broken broken files beside $pages whole pages"

: >"$scratch/stderr"
start_run "$scratch/program-TERM" TERM
# The run stops at its next page and the program ends, with no box waiting for a click; standard error tells
# the pages written.
expect_exit "$(ended_by TERM)" "the program, SIGTERM during a run"
read -r pages broken < <(check_kw_pages "$scratch/program-TERM/ISP")
[ "$pages" -lt 100000 ] || fail "the program, SIGTERM: the run went on to the end"
[ "$broken" -eq 0 ] || fail "the program, SIGTERM: $broken broken files beside $pages whole pages"
outcome=$(ended_run_outcome "$scratch/stderr")
case ${outcome%%$'\n\nThe disk had not yet confirmed '*} in
  "The run was cancelled after $(number "$pages") of $(number 100000) keywords: $(number "$pages") pages written in $scratch/program-TERM/ISP.") ;;
  *) fail "the program, SIGTERM: $pages pages, but standard error said: $(cat "$scratch/stderr")" ;;
esac

echo "kills: $killed ($kills SIGKILL and $kills SIGTERM) at random pages of runs of $keywords keywords" \
  "(a whole run ${run_seconds}s), $during_run of them during the run; $checked pages checked whole"
echo "swap: $swapped"
[ "$failures" -eq 0 ] && echo "program faults: all cases passed"
exit "$failures"
