#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A working folder on an sshfs mount whose sshfs process dies, leaving the mount dead ("Transport endpoint is
# not connected"), is told as a lost connection with the system's reason: by a run during which it dies (the
# driver), at the next start when ~/ISP is a link into the mount (the driver), and at a start whose home folder
# is on the mount (the real program). A home folder on a read-only file system without ISP in it gets the
# system's reason too.
# Usage: lost_connection_test.sh DRIVER PROGRAM   (as root, with $DISPLAY set)
set -u
driver=$1
program=$2
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_root "sshd and FUSE mounts"
skip_unless_commands sshd sshfs ssh-keygen
require_tools xdotool xclip
# shellcheck source=tests/support/remote_servers.sh
source "$here/../support/remote_servers.sh"
# The servers are children of this shell, which the common clean-up waits for: they end first.
trap 'for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null; done; release_mounts; stop_remote_servers; finish 2>/dev/null' EXIT

lost_text="the connection to the working folder was lost ("
# The system's reason for a run's page: a FUSE mount whose process dies ends the calls then under way with
# ECONNABORTED and refuses every later one with ENOTCONN, so which of the two the page's last call got depends on
# the moment of the kill, not on the program. At a start the mount is long dead: ENOTCONN.
dead_mount_reasons=("Transport endpoint is not connected" "Software caused connection abort")
tells_lost_connection() {
  local reason
  for reason in "${dead_mount_reasons[@]}"; do
    grep -qF -- "$lost_text$reason)" <<<"$1" && return 0
  done
  return 1
}
moved_text="the working folder was moved, deleted or replaced"

start_sshd "$scratch/sshd" || { fail "$(cat "$scratch/sshd/sshd.log" 2>/dev/null)"; exit 1; }
mount_sshfs "$scratch/served" "$scratch/mount" >"$scratch/mount.why" 2>&1 || {
  fail "not mounted: $(cat "$scratch/mount.why")"
  exit 1
}
mkdir -p "$scratch/mount/ISP" "$scratch/mount/home"
numbered_list 3000 'keyword%06d\r\n' >"$scratch/mount/ISP/list.txt"

# A run whose mount dies the moment its fifth page is on the server (pages come in the list's order), some
# 3,000 pages before its end. (Stopping the server first, to hold the run, would leave the calls under way to
# end with another reason than the dead mount's.)
drive run "$scratch/mount/ISP"
await_ready || fail "run: the driver did not start: $(cat "$out.errors")"
once_there 60 "$scratch/served/ISP/keyword000004.html" signal KILL "$sshfs_pid" || {
  fail "run: no page reached the server"
  kill -KILL "$sshfs_pid"
}
await_message 120 || fail "run: no closing message"
kill_now "$pid"
echo "run: the message: $(head -c 400 <<<"$message")"
tells_lost_connection "$message" ||
  fail "run: the message does not say '$lost_text' with the reason of a dead mount: $message"
! grep -qF -- "$moved_text" <<<"$message" || fail "run: the message says the folder was moved: $message"
stat "$scratch/mount" 2>&1 | grep -q "Transport endpoint is not connected" || fail "the mount is not dead"

# A start with ISP a link into the dead mount.
mkdir -p "$scratch/linked"
ln -s "$scratch/mount/ISP" "$scratch/linked/ISP"
drive link-start "$scratch/linked/ISP" --no-run
exits_within "$pid" 60 || fail "link-start: the driver did not end"
expected="The working folder $scratch/linked/ISP cannot be reached: the connection to the server that holds it was \
lost (Transport endpoint is not connected)."
grep -qxF -- "$expected" "$out" || fail "link-start: the driver said: $(cat "$out")"
[ "$exit_status" -ne 0 ] || fail "link-start: the start did not fail"

# start_refused NAME HOME TEXT: the real program with that home shows one box whose text holds TEXT, no window,
# and ends non-zero.
start_refused() {
  local name=$1 home=$2 expected=$3 box text
  HOME=$home "$program" 2>"$scratch/$name.stderr" &
  pid=$!
  started+=("$pid")
  box=$(wait_for_window '^Keyword Pages$' 30)
  if [ -z "$box" ]; then
    fail "$name: no message box"
    return
  fi
  [ -z "$(find_window 'for instructions')" ] || fail "$name: the window was shown"
  text=$(box_text "$box")
  echo "$name: the box said: $text"
  [[ $text == *"$expected"* ]] || fail "$name: the box does not say '$expected': $text"
  xdotool windowfocus --sync "$box" key Return
  exits_within "$pid" 30 || fail "$name: the program did not end"
  [ "${exit_status:-0}" -ne 0 ] || fail "$name: exit status 0"
}

start_refused home-on-mount "$scratch/mount/home" "The home folder $scratch/mount/home cannot be reached: the \
connection to the server that holds it was lost (Transport endpoint is not connected)."

# A read-only home without ISP in it.
mkdir -p "$scratch/read-only"
if mount -t tmpfs -o ro,size=1m tmpfs "$scratch/read-only"; then
  set_up+=("mount $scratch/read-only")
  start_refused read-only-home "$scratch/read-only" "The working folder $scratch/read-only/ISP could not be \
created: the disk takes no changes: it is read-only (Read-only file system)."
else
  fail "no read-only tmpfs could be mounted"
fi

[ "$failures" -eq 0 ] && echo "lost connection: all cases passed"
exit "$failures"
