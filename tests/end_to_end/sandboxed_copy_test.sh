#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies of the program's window (the driver) in one folder on a file system without unnamed files (a
# FUSE store, as on exFAT), where pages are written under temporary names .kwpages-<process>-<n>.tmp first:
# one copy runs in its own PID namespace (unshare --pid, as a sandbox or container starts it), its process
# number there one that no process has outside, and is held in the middle of a write into a page's file under a
# temporary name; the other
# starts meanwhile outside, and its start-up clean-up looks at the folder. The live copy's temporary file
# must still be there afterwards, and once it goes on, every page of the live copy must be written whole.
# Usage: sandboxed_copy_test.sh DRIVER SLOW_STORE   (as root)
set -u
driver=$1
slow_store=$2
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_root "a PID namespace and a mounted store"
skip_unless_commands unshare fusermount3

all_written_text="HTML files created in"
keywords=3

hold=$scratch/hold-writes
mount_slow_store "$scratch/backing" "$scratch/store" --hold-writes-while "$hold" --log "$scratch/store.log" || exit 1
folder=$scratch/store/ISP
mkdir -p "$folder"
numbered_list "$keywords" 'kw%06d\r\n' >"$folder/list.txt"
# From now on, every write into the store waits until the file is gone.
touch "$hold"

reference_page

# A process number that is free here, which the sandboxed copy gets in its namespace.
number=$(($(cat /proc/sys/kernel/pid_max) - 100))
while [ -e "/proc/$number" ]; do number=$((number - 1)); done

# The copy in its own namespace: its shell sets the namespace's last process number, so that the driver,
# forked next, gets the free number.
driver_prefix=(unshare --pid --fork --mount-proc --kill-child
  sh -c 'echo $(($1 - 1)) >/proc/sys/kernel/ns_last_pid && shift && "$@"; exit $?' sandbox "$number")
drive sandboxed "$folder"
driver_prefix=()
sandboxed=$pid
sandboxed_out=$out

# The first write into a file under a temporary name is the one held: the file bears, as the store sees it, the
# name it has at that moment.
writing_temporary() { grep -qE '^write /ISP/\.kwpages-[0-9]+-[0-9]+\.tmp ' "$scratch/store.log"; }
if ! wait_until 30 writing_temporary; then
  fail "the sandboxed copy wrote into no temporary file; it said: $(cat "$sandboxed_out" "$sandboxed_out.errors")"
  exit "$failures"
fi
temporary=$(grep -oE '^write /ISP/\.kwpages-[0-9]+-[0-9]+\.tmp ' "$scratch/store.log" | head -n 1)
temporary=${temporary#write /ISP/}
temporary=${temporary% }
echo "the sandboxed copy is writing $temporary, held"
writer=${temporary#.kwpages-}
writer=${writer%%-*}
[ ! -e "/proc/$writer" ] || fail "the sandboxed copy's number $writer is in use outside its namespace: no test"

drive second "$folder" --no-run
# Removing a file waits for the write that is under way in it: a start that tries it hangs until the release.
started_up="started and left $temporary alone"
await_ready 15 || {
  fail "the second copy's start did not end while the live copy was writing (it waits to remove the live copy's file?)"
  started_up="has not finished its start; $temporary is still there"
}
second=$pid
if [ -e "$scratch/backing/ISP/$temporary" ]; then
  echo "the second copy $started_up"
else
  fail "the second copy's start-up removed $temporary, the file of a live copy in another PID namespace"
fi

rm "$hold"
out=$sandboxed_out
await_message 60 || fail "the sandboxed copy showed no closing message"
echo "the sandboxed copy said: $message"
[ "$message" = "$all_written_text $folder directory." ] || fail "the sandboxed copy's run said: $message"
read -r pages broken < <(check_pages "$scratch/reference.html" kw000000 "$folder")
[ "$pages" -eq "$keywords" ] && [ "$broken" -eq 0 ] ||
  fail "the sandboxed copy wrote $pages of $keywords pages, $broken broken"
kill -TERM "$sandboxed" "$second"

[ "$failures" -eq 0 ] && echo "sandboxed copy: all cases passed"
exit "$failures"
