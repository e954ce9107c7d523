#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs of the program's window (the driver, --watch-progress) onto a slow disk: ext4 on a loop device whose
# image lives on the slow store, taking about 1 MB/s, so that the flush at the end of a run (syncfs) waits
# seconds after the last page is named.
#  - undisturbed: while the disk takes the pages, the window is still handled (the driver prints the
#    progress dialog's text) and the dialog says that the pages are being saved to the disk;
#  - Cancel clicked, or SIGTERM, once every page is named and before the closing message: the message comes
#    at once (within 2 s, where the flush has seconds to go), and says how many pages were written and that
#    the disk had not yet confirmed them (on standard output as a message, or on standard error as the
#    outcome of a run ended by a signal). Ended by SIGTERM, the process itself ends once the flush under way
#    returns, as any process whose call waits on the disk does.
# Usage: slow_disk_test.sh DRIVER SLOW_STORE   (as root)
set -u
driver=$1
slow_store=$2
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_root "a loop device on a mounted store"
skip_unless_commands losetup mkfs.ext4 fusermount3

saving_text="saved to the disk"
unconfirmed_text="not yet confirmed"
all_written_text="HTML files created in"
at_once_seconds=2

keywords=4000
[ "${KWPAGES_LONG_TESTS:-0}" = 1 ] && keywords=20000
# 1000 µs a KiB: about 1 MB/s.
mount_slow_disk "$scratch/disk" "$scratch/home" 256 --write-us-per-kib 1000 || exit 1

# all_named FOLDER: every keyword has its page.
all_named() { [ "$(pages_in "$1")" -eq "$keywords" ]; }

# slow_run NAME [DRIVER OPTIONS...]: a run of the driver over the list on the slow disk that returns once every
# page is named; sets folder, named_at.
slow_run() {
  folder=$scratch/home/$1/ISP
  mkdir -p "$folder"
  numbered_list "$keywords" 'kw%06d\r\n' >"$folder/list.txt"
  # The disk has taken everything before: a run's flush waits for its own pages only.
  sync -f "$folder"
  shift
  local began=$EPOCHREALTIME
  drive "$name" "$folder" --watch-progress "$@"
  await_ready || fail "$name: the driver did not start: $(cat "$out.errors")"
  # Returns the moment the last page is named (the run names them in the list's order), so that what the
  # caller does next comes within milliseconds of the start of the flush, which takes seconds.
  local last
  last=$(printf 'kw%06d.html' $((keywords - 1)))
  if ! once_there 120 "$folder/$last" true || ! wait_until 120 all_named "$folder"; then
    fail "$name: not every page was named"
  fi
  named_at=$EPOCHREALTIME
  echo "$name: $keywords pages named after $(seconds_since "$began") s"
}

name=undisturbed
slow_run "$name"
await_message 300 || fail "$name: no closing message"
flush_seconds=$(seconds_since "$named_at")
echo "$name: the message came $flush_seconds s after the last page was named: ${message%%$'\n'*}"
[ "$message" = "$all_written_text $folder directory." ] || fail "$name: the message said: $message"
grep -q "^progress: .*$saving_text" "$out" ||
  fail "$name: the progress dialog never said that the pages were being saved to the disk; it said: $(grep '^progress: ' "$out" | tail -n 2)"
awk -v s="$flush_seconds" -v at_once="$at_once_seconds" 'BEGIN { exit !(s > 2 * at_once) }' ||
  echo "$name: the flush took only $flush_seconds s here: the cases below show little"
kill -TERM "$pid"

# The message the driver shows, or the outcome it tells on standard error when a signal ends the run.
outcome_told() { grep -q '^\(The run was cancelled after \|HTML files created in \)' "$out.errors"; }
outcome_given() { said_message "$out" || outcome_told; }

# ended_during_flush NAME HOW: the run's flush ended by HOW (a function), then the message checked.
ended_during_flush() {
  local name=$1 how=$2 began
  slow_run "$name" --cancel-when "$scratch/$name.cancel"
  began=$EPOCHREALTIME
  "$how"
  wait_until 300 outcome_given || fail "$name: no outcome"
  local took outcome
  took=$(seconds_since "$began")
  await_message 1
  outcome=$message
  [ -n "$outcome" ] || outcome=$(sed -n '/^\(The run was cancelled after \|HTML files created in \)/,$p' "$out.errors")
  echo "$name: the outcome came $took s after the flush was ended: ${outcome%%$'\n'*}"
  awk -v s="$took" -v at_once="$at_once_seconds" 'BEGIN { exit !(s <= at_once) }' ||
    fail "$name: the outcome came $took s after, not at once"
  grep -qF -- "$(number "$keywords") pages" <<<"$outcome" && grep -qF -- "$unconfirmed_text" <<<"$outcome" ||
    fail "$name: the outcome does not say that $keywords pages were written and not yet confirmed by the disk: $outcome"
  if [ -z "$message" ]; then
    exits_within "$pid" 300 || fail "$name: the program did not end once the disk had taken the pages"
  fi
  kill -TERM "$pid" 2>/dev/null
}
click_cancel() { touch "$scratch/$name.cancel"; }
send_sigterm() { kill -TERM "$pid"; }
name=cancel
ended_during_flush "$name" click_cancel
name=sigterm
ended_during_flush "$name" send_sigterm

[ "$failures" -eq 0 ] && echo "slow disk: all cases passed"
exit "$failures"
