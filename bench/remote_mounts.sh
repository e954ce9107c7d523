#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two sshfs mounts of one folder of this machine, for runs on a server at a distance: the folder is served by an
# SSH server on 127.0.0.1 started as the tests start theirs (tests/support/remote_servers.sh), and mounted once
# straight from it and once through the delay relay (tests/tools/delay_relay.cpp), which holds what passes for
# DELAY_MS each way.
#
#   remote_mounts.sh RELAY DELAY_MS [sshfs options...]
#
# Run so, it prints on standard output, once both are mounted:
#   served FOLDER        the folder as this machine holds it
#   direct MOUNTPOINT    mounted straight from the server
#   relayed MOUNTPOINT   mounted through the relay
#   ready
# and keeps them until its standard input ends, or it gets SIGTERM, SIGINT or SIGHUP; then it takes everything
# down again: the mounts, the relay, the server and the folders it made. It needs root (sshd, FUSE mounts) and
# sshd, sshfs, ssh-keygen, mountpoint and python3; without one it says which and ends with status 77, installing
# nothing. Sourced, it only defines remote_mounts_up and remote_mounts_down, for another script.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/support/mounts.sh
source "$bench_dir/../tests/support/mounts.sh"
# shellcheck source=tests/support/remote_servers.sh
source "$bench_dir/../tests/support/remote_servers.sh"

# remote_mounts_missing: what the mounts need and this machine lacks, in $missing (empty when nothing).
remote_mounts_missing() {
  missing=
  [ "$(id -u)" -eq 0 ] || missing="root (to start sshd and mount)"
  local command
  for command in /usr/sbin/sshd sshfs ssh-keygen mountpoint /usr/bin/python3; do
    command -v "$command" >/dev/null || missing="${missing:+$missing, }${command##*/}"
  done
  [ -z "$missing" ]
}

# remote_mounts_up RELAY DELAY_MS [sshfs options...]: the server, the relay and both mounts. Sets
# $remote_served, $remote_direct and $remote_relayed; prints why on standard output and returns non-zero when
# one cannot be made (what was made is taken down by remote_mounts_down all the same).
remote_mounts_up() {
  local relay=$1 delay=$2
  shift 2
  remote_scratch=$(mktemp -d "${TMPDIR:-/tmp}/kwpages-remote.XXXXXX") || return 1
  remote_served=$remote_scratch/served
  remote_direct=$remote_scratch/direct
  remote_relayed=$remote_scratch/relayed
  mkdir -p "$remote_served"
  start_sshd "$remote_scratch/sshd" || return 1
  "$relay" --delay-ms "$delay" "127.0.0.1:$sshd_port" >"$remote_scratch/relay.port" 2>"$remote_scratch/relay.log" &
  remote_pids+=("$!")
  remote_wait 10 grep -qx '[0-9]*' "$remote_scratch/relay.port" || {
    echo "the relay did not start: $(cat "$remote_scratch/relay.log")"
    return 1
  }
  local relay_port
  relay_port=$(cat "$remote_scratch/relay.port")
  mount_sshfs "$remote_served" "$remote_direct" "$@" || return 1
  sshd_port=$relay_port mount_sshfs "$remote_served" "$remote_relayed" "$@" || return 1
}

# remote_mounts_down: unmounts, ends the sshfs processes, the relay and the server, and removes the folders.
remote_mounts_down() {
  release_mounts
  stop_remote_servers
  if [ -n "${remote_scratch:-}" ]; then
    rm -rf --one-file-system "$remote_scratch"
  fi
  remote_scratch=
}

if [ "${BASH_SOURCE[0]}" != "$0" ]; then
  return 0
fi
set -u
if [ $# -lt 2 ]; then
  echo "usage: remote_mounts.sh RELAY DELAY_MS [sshfs options...]" >&2
  exit 2
fi
if ! remote_mounts_missing; then
  echo "remote mounts skipped: missing $missing" >&2
  exit 77
fi
trap 'remote_mounts_down >/dev/null 2>&1' EXIT
trap 'exit 1' TERM INT HUP
# The functions tell why something failed on standard output, which here carries the places only.
remote_mounts_up "$@" >&2 || exit 1
printf 'served %s\ndirect %s\nrelayed %s\nready\n' "$remote_served" "$remote_direct" "$remote_relayed"
# read, unlike an external command, lets a trapped signal end the wait at once.
while IFS= read -r _; do :; done
