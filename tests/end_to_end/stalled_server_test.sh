#!/usr/bin/env bash
# The working folder on sshfs, mounted from an SSH server on 127.0.0.1 whose sftp-server is stopped (SIGSTOP) in
# the middle of a run, so that the run's next write waits in the kernel for as long as the server stays stopped:
#  - Cancel (the driver of the window, --cancel-when): the window still answers: its progress dialog closes as
#    Cancel is pressed, and the closing message comes without waiting for the write (within a few seconds),
#    saying how many pages were written and that the folder stopped answering;
#  - SIGTERM to the real program: within 3 s its window is gone, its outcome on standard error, and it has ended
#    with status 1. The calls on a folder on a server are made by a process of their own (kwpages-folder), which
#    the kernel holds until the server answers (a FUSE request the daemon has taken cannot be interrupted); that
#    process ends once the server answers.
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
started_text="The run was cancelled: "
stopped_text="The working folder stopped answering"
at_once_seconds=5 # the run is given up 1.5 s after Cancel; the rest is a busy machine's margin
deadline_seconds=3

reference_page

start_sshd "$scratch/sshd" || exit 1

# folder_process PID: the process that makes the calls of the program PID on its folder on the server.
folder_process() { pgrep -P "$1" -x kwpages-folder | head -n 1; }
# waits_on_fuse PID: whether the process that makes the folder's calls for the program PID waits in the kernel for
# the FUSE server's answer; no thread of the program itself may.
waits_on_fuse() {
  local calls
  calls=$(folder_process "$1")
  [ -n "$calls" ] && grep -qsE 'request_wait_answer|fuse' /proc/"$calls"/task/*/wchan
}
# gone PID: a process not of this shell has ended (its new parent may not have reaped it yet).
gone() { ended "$1" || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }
program_waits_on_fuse() { grep -qsE 'request_wait_answer|fuse' /proc/"$1"/task/*/wchan; }
# pages_whole FOLDER: whether every page there is whole (the folder on the server's side, never the mount, which
# may be stalled).
pages_whole() {
  local pages broken temporary
  # A page being written when the run was left is under a temporary name, which the next start removes.
  temporary=$(find "$1" -maxdepth 1 -name '.kwpages-*.tmp' | wc -l)
  find "$1" -maxdepth 1 -name '.kwpages-*.tmp' -delete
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
  ! program_waits_on_fuse "$1" || fail "$name: a thread of the program itself waits on the server"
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
    [[ $message == "$started_text"*" of $keywords pages written in $scratch/mnt-cancel/ISP."* ]] ||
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
    calls=$(folder_process "$pid")
    if exits_within "$pid" "$deadline_seconds"; then
      echo "$name: the program ended after $(seconds_since "$began") s: $(grep -m 1 -F -- "$started_text" "$scratch/stderr")"
      [ "$exit_status" -eq 1 ] || fail "$name: exit status $exit_status"
      [ "$(find_windows --all --onlyvisible --pid "$pid" | wc -l)" -eq 0 ] || fail "$name: a window is still shown"
      grep -qF -- "$started_text" "$scratch/stderr" && grep -qF -- "$stopped_text" "$scratch/stderr" ||
        fail "$name: standard error does not tell the outcome: $(cat "$scratch/stderr")"
    else
      fail "$name: still running $deadline_seconds s after SIGTERM"
      kill_now "$pid"
    fi
    # What waits on the server is the process of the folder's calls, which ends once the server answers.
    go_on_server
    [ -n "$calls" ] || fail "$name: no process made the folder's calls"
    wait_until 30 gone "$calls" || fail "$name: the process of the folder's calls outlived the stall"

  fi
else
  fail "$name: the window did not appear"
fi
go_on_server
pages_whole "$remote" || fail "$name: a page is torn"

[ "$failures" -eq 0 ] && echo "stalled server: all cases passed"
exit "$failures"
