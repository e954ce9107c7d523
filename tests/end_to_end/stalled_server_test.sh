#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The working folder on sshfs, mounted from an SSH server on 127.0.0.1 whose sftp-server is stopped (SIGSTOP) in
# the middle of a run, so that the run's next write waits in the kernel for as long as the server stays stopped:
#  - Cancel (the driver of the window, --cancel-when): the window still answers: its progress dialog hears Cancel,
#    and the closing message comes without waiting for the write (within a few seconds), saying how many pages
#    were written and that the folder stopped answering;
#  - SIGTERM to the real program: within 3 s its window is gone and its outcome on standard error. The run's
#    thread waits in the kernel until the server answers (a FUSE request the daemon has taken cannot be
#    interrupted), and the process ends, by SIGTERM, once the server answers, as every program's does.
# Once the server goes on, every page in the folder is whole: none was torn when the run was left or the
# program ended.
# Usage: stalled_server_test.sh DRIVER PROGRAM   (as root, with $DISPLAY set)
set -u
driver=$1
program=$2
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
# shellcheck source=tests/support/remote_servers.sh
source "$here/../support/remote_servers.sh"
skip_unless_root "an SSH server and a FUSE mount"
skip_unless_commands sshfs /usr/sbin/sshd ssh-keygen xdotool
# The servers and mounts go first: finish() waits for every child of this shell, sshd and sshfs among them.
trap 'release_mounts 2>/dev/null; stop_remote_servers 2>/dev/null; finish 2>/dev/null' EXIT

keywords=20000
started_text="The run was cancelled after "
stopped_text="The working folder stopped answering"
at_once_seconds=5 # the run is given up 1.5 s after Cancel; the rest is a busy machine's margin
deadline_seconds=3

reference_page

start_sshd "$scratch/sshd" || exit 1

# waits_on_fuse PID: whether a thread of the program PID waits in the kernel for the FUSE server's answer.
waits_on_fuse() { grep -qsE 'request_wait_answer|fuse' /proc/"$1"/task/*/wchan; }
no_window_of() { [ "$(find_windows --all --onlyvisible --pid "$1" | wc -l)" -eq 0 ]; }
told_outcome() { grep -qF -- "$started_text" "$scratch/stderr" && grep -qF -- "$stopped_text" "$scratch/stderr"; }
outcome_told_and_window_gone() { told_outcome && no_window_of "$pid"; }
# pages_whole FOLDER: whether every page there is whole (the folder on the server's side, never the mount, which
# may be stalled).
pages_whole() {
  local pages broken temporary
  # A page being written when the run was left is under a temporary name, in the folder or in the folder of the
  # pages written ahead, which the next start removes.
  temporary=$(find "$1" -maxdepth 3 -name '.kwpages-*.tmp' | wc -l)
  find "$1" -maxdepth 3 -name '.kwpages-*.tmp' -delete
  find "$1" -depth -path "$1/.kwpages-temporary*" -type d -empty -delete
  read -r pages broken < <(check_pages "$scratch/reference.html" kw000000 "$1")
  echo "$name: $pages pages, $broken broken, $temporary under a temporary name"
  [ "$broken" -eq 0 ]
}
# stall_server_during_run PID REMOTE: once the run has written some pages, stops the server and waits until the
# run waits on it.
some_pages_in() { [ "$(pages_in "$1")" -ge 20 ]; }
stall_server_during_run() {
  wait_until 120 some_pages_in "$2" || {
    fail "$name: the run wrote no pages on sshfs"
    return 1
  }
  local server
  for server in $(sftp_server_pids); do
    kill -STOP "$server"
  done
  wait_until 30 waits_on_fuse "$1" || {
    fail "$name: the run does not wait on the stopped server"
    return 1
  }
}
go_on_server() {
  local server
  for server in $(sftp_server_pids); do
    kill -CONT "$server"
  done
}

# ---- Cancel, through the driver of the window.
name=cancel
remote=$scratch/remote-cancel/ISP
mkdir -p "$remote"
numbered_list "$keywords" 'kw%06d\r\n' >"$remote/list.txt"
mount_sshfs "$scratch/remote-cancel" "$scratch/mnt-cancel" || exit 1
drive "$name" "$scratch/mnt-cancel/ISP" --watch-progress --cancel-when "$scratch/$name.cancel"
await_ready 60 || fail "$name: the driver did not start: $(cat "$out.errors")"
if stall_server_during_run "$pid" "$remote"; then
  began=$EPOCHREALTIME
  touch "$scratch/$name.cancel"
  if await_message 30; then
    took=$(seconds_since "$began")
    echo "$name: the message came $took s after Cancel: ${message%%$'\n'*}"
    awk -v s="$took" -v at_once="$at_once_seconds" 'BEGIN { exit !(s <= at_once) }' ||
      fail "$name: the message came $took s after Cancel"
    grep -qx 'progress: Cancel pressed' "$out" ||
      fail "$name: the progress dialog did not answer Cancel"
    [[ $message == "$started_text"*" of $(number "$keywords") keywords: "*" written in $scratch/mnt-cancel/ISP."* ]] ||
      fail "$name: the message does not tell the pages written: $message"
    grep -qF -- "$stopped_text" <<<"$message" || fail "$name: the message does not say the folder stopped answering"
    waits_on_fuse "$pid" || echo "$name: the write had come back before the message (the test shows little)"
  else
    fail "$name: no message while the server is stopped"
  fi
fi
go_on_server
kill -TERM "$pid" 2>/dev/null
exits_within "$pid" 30 || fail "$name: the driver did not end once the server went on"
pages_whole "$remote" || fail "$name: a page is torn"

# ---- SIGTERM, to the real program.
name=sigterm
home=$scratch/home
remote=$scratch/remote-sigterm/ISP
mkdir -p "$remote" "$home"
numbered_list "$keywords" 'kw%06d\r\n' >"$remote/list.txt"
mount_sshfs "$remote" "$home/ISP" || exit 1
if start_program "$home"; then
  click_make_pages "$window"
  if stall_server_during_run "$pid" "$remote"; then
    began=$EPOCHREALTIME
    kill -TERM "$pid"
    # Both within the one deadline from the signal.
    if wait_until "$deadline_seconds" outcome_told_and_window_gone; then
      echo "$name: window gone and outcome told after $(seconds_since "$began") s:" \
        "$(grep -m 1 -F -- "$started_text" "$scratch/stderr")"
    else
      fail "$name: $deadline_seconds s after SIGTERM, the window is still shown or the outcome untold: $(cat "$scratch/stderr")"
    fi
    # The process ends once the kernel returns the call that waits on the server.
    go_on_server
    if exits_within "$pid" 30; then
      [ "$exit_status" -eq $((128 + $(kill -l TERM))) ] || fail "$name: exit status $exit_status, not that of SIGTERM"
    else
      fail "$name: still running 30 s after the server went on"
      kill_now "$pid"
    fi

  fi
else
  fail "$name: the window did not appear"
fi
go_on_server
pages_whole "$remote" || fail "$name: a page is torn"

[ "$failures" -eq 0 ] && echo "stalled server: all cases passed"
exit "$failures"
