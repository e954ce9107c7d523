#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs of the program's window (the driver) with its working folder on the remote mounts site owners use, each
# of a folder served on 127.0.0.1: rclone mounts of an SFTP and of an FTP server, with and without
# --vfs-cache-mode writes, and an sshfs mount. Every run must write every page, each holding exactly the bytes
# that a run on the ordinary disk writes, under the same names; a file that is there before the run must keep
# its bytes, and no temporary file may be left on the server. Where the mount takes neither a rename that
# refuses to replace nor a link (rclone), the message must say once that pages were written in place.
# Usage: remote_folders_test.sh DRIVER   (as root)
set -u
driver=$1
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_root "sshd and FUSE mounts"
skip_unless_commands sshd sshfs rclone ssh-keygen
/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null || {
  echo "SKIP: python3-pyftpdlib is missing (./dev installs it)"
  exit 77
}
# shellcheck source=tests/support/remote_servers.sh
source "$here/../support/remote_servers.sh"
# The servers are children of this shell, which the common clean-up waits for: they end first.
trap 'for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null; done; release_mounts; stop_remote_servers; finish 2>/dev/null' EXIT

all_written_text="HTML files created in"
in_place_text="Pages were written straight under their own names, as the disk or server that holds this folder offers \
no safer way (as on USB sticks and memory cards, whose file system is FAT or exFAT, and on some network folders): \
if the program is ever stopped by force, the disk removed or the connection lost during a run, the page being \
written may be left incomplete."
numbered_text="1 page got a number added to its name, because a file of that name was already in the folder (from \
an earlier run, say)."

# "taken" meets a file of its name, and gets a number that a run draws in the same order everywhere. The pages
# after the first few are written ahead where the folder answers slowly, as a server's does.
{
  printf 'alpha\r\nBeta Gamma\r\ntaken\r\ncafé au lait\r\nzeta_6\r\n'
  numbered_list 40 'page%02d\r\n'
} >"$scratch/list.txt"

# prepare FOLDER: the working folder with the list and a file already there, as it is before every run.
prepare() {
  mkdir -p "$1"
  cp "$scratch/list.txt" "$1/list.txt"
  printf 'old' >"$1/taken.html"
}

# run_in NAME FOLDER: a run of the driver in FOLDER; sets message.
run_in() {
  drive "$1" "$2"
  await_ready || fail "$1: the driver did not start: $(cat "$out.errors")"
  await_message 120 || fail "$1: no closing message"
  kill -TERM "$pid"
  exits_within "$pid" 30 || kill_now "$pid"
}

prepare "$scratch/reference/ISP"
run_in reference "$scratch/reference/ISP"
[ "$message" = "$all_written_text $scratch/reference/ISP directory."$'\n\n'"$numbered_text" ] ||
  fail "reference: the message said: $message"

same_as_reference() { diff -r "$scratch/reference/ISP" "$1" >"$2"; }

# same_files NAME SERVER_FOLDER MOUNTED_FOLDER IN_PLACE: the folder, as the mount shows it and as the server
# holds it, has exactly the reference's files, byte for byte; the message told of pages written in place
# IN_PLACE times. A mount that caches writes sends them to the server a moment after the run: that is waited
# for.
same_files() {
  local name=$1 served=$2 folder=$3 in_place=$4
  echo "$name: $(pages_in "$folder") pages; the message: ${message%%$'\n'*}"
  same_as_reference "$folder" "$scratch/$name.diff" ||
    fail "$name: the mounted folder differs from the run on the ordinary disk: $(head -c 600 "$scratch/$name.diff")"
  wait_until 60 same_as_reference "$served" "$scratch/$name.diff" ||
    fail "$name: the server's folder differs from the run on the ordinary disk: $(head -c 600 "$scratch/$name.diff")"
  [ "$(cat "$served/taken.html")" = old ] || fail "$name: the file that was there was replaced"
  grep -qF -- "$all_written_text $folder directory." <<<"$message" && grep -qxF -- "$numbered_text" <<<"$message" ||
    fail "$name: the message said: $message"
  [ "$(grep -cxF -- "$in_place_text" <<<"$message")" -eq "$in_place" ] ||
    fail "$name: the message should tell of pages written in place $in_place times; it said: $message"
}

start_sshd "$scratch/sshd" || { fail "$(cat "$scratch/sshd/sshd.log" 2>/dev/null)"; exit 1; }
start_ftp "$scratch/ftp" || { fail "no FTP server"; exit 1; }

# remote NAME KIND IN_PLACE [rclone mount options...]: KIND sftp, ftp or sshfs.
remote() {
  local name=$1 kind=$2 in_place=$3 served
  shift 3
  case $kind in
    ftp) served=$scratch/ftp/$name ;;
    *) served=$scratch/served/$name ;;
  esac
  prepare "$served/ISP"
  case $kind in
    sshfs) mount_sshfs "$served" "$scratch/$name" >"$scratch/$name.why" 2>&1 ;;
    sftp) mount_rclone sftp "$served" "$scratch/$name" "$@" >"$scratch/$name.why" 2>&1 ;;
    ftp) mount_rclone ftp "$name" "$scratch/$name" "$@" >"$scratch/$name.why" 2>&1 ;;
  esac || {
    fail "$name: not mounted: $(cat "$scratch/$name.why")"
    return
  }
  run_in "$name" "$scratch/$name/ISP"
  same_files "$name" "$served/ISP" "$scratch/$name/ISP" "$in_place"
}

remote rclone-sftp sftp 1
remote rclone-sftp-cached sftp 1 --vfs-cache-mode writes
remote rclone-ftp ftp 1
remote rclone-ftp-cached ftp 1 --vfs-cache-mode writes
remote sshfs sshfs 0

[ "$failures" -eq 0 ] && echo "remote folders: all cases passed"
exit "$failures"
