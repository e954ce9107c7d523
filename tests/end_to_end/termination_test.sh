#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program asked to end (SIGTERM, as at a shutdown; SIGHUP, as when its terminal closes; SIGINT, as Ctrl+C
# in that terminal):
#  - while the start-up error box is open (list.txt is a folder): it ends within a couple of seconds;
#  - during a run of 100,000 keywords: it stops at the next page, writes the outcome to standard error (the
#    text its closing message has: "The run was cancelled after P of N keywords: P pages written in FOLDER."),
#    and ends within a couple of seconds, with no message box waiting for a click. P is the number of pages in
#    the folder.
#  Either way it ends by the signal it was asked with, as the signal's default action would end it, so that the
#  shell sees what ended it.
#  - started by nohup, which ignores SIGHUP: a SIGHUP leaves it running.
# Usage: termination_test.sh PROGRAM   (run with $DISPLAY set)
set -u
program=$1
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_commands xdotool

# How long the program may take to end after the signal, and the outcome it writes, with P, N and FOLDER.
deadline_seconds=3
cancelled_text="The run was cancelled after P of N keywords: P pages written in FOLDER."
# A shell without job control starts a program in the background with SIGINT ignored, which the program keeps
# ignored; from a terminal it is not, and Ctrl+C sends it.
as_from_a_terminal=(env --default-signal=INT)

# ---- The start-up error box.
for signal in TERM HUP INT; do
  home=$scratch/startup-$signal
  mkdir -p "$home/ISP/list.txt"
  HOME=$home "${as_from_a_terminal[@]}" "$program" 2>"$scratch/stderr" &
  pid=$!
  started+=("$pid")
  if ! wait_for_window '^Keyword Pages$' 30 --pid "$pid" >/dev/null; then
    fail "start-up box, SIG$signal: no box appeared"
    continue
  fi
  began=$EPOCHREALTIME
  kill -s "$signal" "$pid"
  if exits_within "$pid" "$deadline_seconds"; then
    echo "start-up box, SIG$signal: ended after $(seconds_since "$began") s with status $exit_status"
    [ "$exit_status" -eq $((128 + $(kill -l "$signal"))) ] || fail "start-up box, SIG$signal: not ended by the signal"
  else
    fail "start-up box, SIG$signal: still running $deadline_seconds s after the signal, its box open"
    kill_now "$pid"
  fi
done

# ---- A run.
for signal in TERM HUP INT; do
  home=$scratch/run-$signal
  mkdir -p "$home/ISP"
  numbered_list 100000 'kw%06d\r\n' >"$home/ISP/list.txt"
  if ! start_program "$home" "${as_from_a_terminal[@]}"; then
    fail "run, SIG$signal: the window did not appear"
    continue
  fi
  click_make_pages "$window"
  # The signal comes the moment the run has written its 101st page, 99,900 pages before its end.
  if ! once_there 60 "$home/ISP/kw000100.html" signal "$signal" "$pid"; then
    fail "run, SIG$signal: the run wrote no page"
    continue
  fi
  began=$EPOCHREALTIME
  if exits_within "$pid" "$deadline_seconds"; then
    took=$(seconds_since "$began")
    pages=$(pages_in "$home/ISP")
    expected=${cancelled_text//P/$(number "$pages")}
    expected=${expected/N/$(number 100000)}
    expected=${expected/FOLDER/$home/ISP}
    echo "run, SIG$signal: ended after $took s with status $exit_status, $pages pages written"
    [ "$exit_status" -eq $((128 + $(kill -l "$signal"))) ] ||
      fail "run, SIG$signal: exit status $exit_status after a run that was ended, not that of the signal"
    grep -qF -- "$expected" "$scratch/stderr" ||
      fail "run, SIG$signal: standard error does not say \"$expected\": $(cat "$scratch/stderr")"
  else
    boxes=$(find_windows --all --onlyvisible --pid "$pid" --name '^Keyword Pages$' | wc -l)
    fail "run, SIG$signal: still running $deadline_seconds s after the signal, with $boxes message boxes open"
    kill_now "$pid"
  fi
done

# ---- Started by nohup: the SIGHUP it ignores stays ignored, and the window still answers a click.
# hup_ignored: whether the program ignores SIGHUP (signal 1, the lowest bit of SigIgn in /proc/PID/status).
hup_ignored() {
  local mask
  mask=$(awk '$1 == "SigIgn:" { print $2 }' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && ((0x$mask & 1))
}
home=$scratch/nohup
mkdir -p "$home/ISP"
if start_program "$home" nohup; then
  # The kernel drops a signal that a process ignores when it is sent, so a program that kept it ignored cannot
  # end on it later; one that listens to it might end after the box below has come.
  hup_ignored || fail "nohup: the program does not keep SIGHUP ignored"
  kill -s HUP "$pid"
  click_control "$window" 6720 1440 1095 1215 # "How do I use this?"
  if wait_for_window '^Keyword Pages$' 30 --pid "$pid" >/dev/null && running "$pid" && hup_ignored; then
    echo "nohup, SIGHUP: still running, its window answering"
  else
    fail "nohup, SIGHUP: the program ended or stopped answering"
  fi
  kill -s TERM "$pid"
  exits_within "$pid" "$deadline_seconds" || fail "nohup, then SIGTERM: still running"
else
  fail "nohup: the window did not appear"
fi

[ "$failures" -eq 0 ] && echo "termination: all cases passed"
exit "$failures"
