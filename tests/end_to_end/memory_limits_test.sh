#!/usr/bin/env bash
# The real program under a memory limit that a list is too large for, while the machine has plenty free:
#  - an address-space limit (prlimit --as) of the memory the idle program maps and a little more;
#  - a memory cgroup (as a systemd slice with MemoryMax or a container sets) of what the idle program uses
#    and a little more: cgroup v2's memory.max where the unified hierarchy has the memory controller, else
#    cgroup v1's memory.limit_in_bytes (needs root; skipped otherwise, saying why).
# With text typed into "Link Text", "Make HTML web pages" is clicked. The program must not abort (exit 134)
# nor be killed: it refuses the list with its "too large for the memory" message, no page is written, and
# once the message is closed the window is still up with the typed text in its field.
# Usage: memory_limits_test.sh PROGRAM   (run with $DISPLAY set)
set -u
program=$1
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_commands xdotool xclip prlimit

too_large_text="too large for the memory"
typed="typed before the click"
# Over the limits below by far, and every keyword one that the run refuses before it touches the disk.
list_mb=300
[ "${KWPAGES_LONG_TESTS:-0}" = 1 ] && list_mb=1000
headroom_mb=150

# Under AddressSanitizer the address space is the sanitizer's shadow: an address-space limit means nothing.
asan=0
ldd "$program" | grep -q libasan && asan=1

yes 'k/a keyword the run refuses' | head -c "${list_mb}000000" >"$scratch/list.txt"

# A field's text, copied as a user would; the field at X, Y in the form's units (15 to a pixel).
field_text() { copy_text_at "$window" $(($1 / 15)) $(($2 / 15)); }

# memory_case NAME [COMMAND PREFIX...]: the program started behind the prefix over the large list.
memory_case() {
  local name=$1 home=$scratch/$1
  shift
  mkdir -p "$home/ISP"
  ln -s "$scratch/list.txt" "$home/ISP/list.txt"
  if ! start_program "$home" "$@"; then
    fail "$name: the window did not appear: $(cat "$scratch/stderr")"
    return
  fi
  # "Link Text" (Text2) at 2760, 1560, 3855 x 315 units.
  xdotool mousemove --window "$window" $((2900 / 15)) $((1700 / 15)) click 1 key ctrl+a type --delay 20 "$typed"
  local began=$EPOCHREALTIME box
  click_make_pages "$window"
  # A box with a text: a window that only goes by the program's name for a moment as it appears is not one.
  local text=
  while running "$pid" && [ "$(seconds_since "$began" | cut -d. -f1)" -lt 120 ]; do
    box=$(wait_for_window '^Keyword Pages$' 1 --all --pid "$pid") || continue
    text=$(box_text "$box")
    [ -z "$text" ] || break
  done
  if ended "$pid"; then
    wait "$pid" 2>/dev/null
    fail "$name: the program ended with status $? after the click: $(tail -n 2 "$scratch/stderr" | tr '\n' ' ')"
    return
  fi
  if [ -z "$box" ]; then
    fail "$name: no message within 120 s"
    return
  fi
  echo "$name: message after $(seconds_since "$began") s: ${text%%$'\n'*}"
  grep -qF -- "$too_large_text" <<<"$text" || fail "$name: the message does not say the list is too large: $text"
  xdotool windowfocus --sync "$box" key Return
  wait_until_gone '^Keyword Pages$' 10 --all --pid "$pid" || fail "$name: the message did not close"
  [ "$(pages_in "$home/ISP")" -eq 0 ] || fail "$name: pages were written"
  running "$pid" || fail "$name: the program ended once the message was closed"
  local kept
  kept=$(field_text 2900 1700)
  [ "$kept" = "$typed" ] || fail "$name: Link Text holds \"$kept\", not the typed \"$typed\""
  kill_now "$pid"
}

# idle_figure FIELD: a figure (in kB) of /proc/PID/status of the idle program, on a start of its own.
idle_figure() {
  mkdir -p "$scratch/idle-$1/ISP"
  start_program "$scratch/idle-$1" || fail "idle: the window did not appear"
  awk -v field="$1:" '$1 == field { print $2 }' "/proc/$pid/status"
  kill_now "$pid"
}

# ---- An address-space limit.
if [ "$asan" = 1 ]; then
  echo "address-space limit: skipped under AddressSanitizer, whose shadow memory is address space"
else
  mapped_kb=$(idle_figure VmSize)
  limit=$(((mapped_kb + headroom_mb * 1024) * 1024))
  echo "address-space limit: the idle program maps $((mapped_kb / 1024)) MB; limit $((limit >> 20)) MB," \
    "list of $list_mb MB"
  memory_case address-space-limit prlimit --as="$limit"
fi

# ---- A memory cgroup.
# The folder of a new cgroup below this process's own, in the hierarchy that has the memory controller;
# sets cgroup and limit_file, or prints why there is none.
new_memory_cgroup() {
  local own
  if [ "$(id -u)" -ne 0 ]; then
    echo "memory cgroup: skipped, a cgroup needs root"
    return 1
  fi
  for root in /sys/fs/cgroup /sys/fs/cgroup/unified; do
    if grep -qw memory "$root/cgroup.controllers" 2>/dev/null; then
      own=$(sed -n 's/^0:://p' /proc/self/cgroup)
      cgroup=$root$own/kwpages-test-$$
      limit_file=memory.max
      # A child gets the controller only when its parent hands it down.
      echo +memory >"$root$own/cgroup.subtree_control" 2>/dev/null
      break
    fi
  done
  if [ -z "${cgroup:-}" ]; then
    own=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ { print $3 }' /proc/self/cgroup)
    if [ -z "$own" ] || [ ! -d /sys/fs/cgroup/memory ]; then
      echo "memory cgroup: skipped, neither cgroup v2 nor v1 has the memory controller here"
      return 1
    fi
    cgroup=/sys/fs/cgroup/memory$own/kwpages-test-$$
    limit_file=memory.limit_in_bytes
  fi
  mkdir "$cgroup" && at_end+=("rmdir '$cgroup'") || {
    echo "memory cgroup: skipped, $cgroup could not be made"
    return 1
  }
}

cgroup=
if new_memory_cgroup; then
  resident_kb=$(idle_figure VmRSS)
  limit=$(((resident_kb + headroom_mb * 1024) * 1024))
  echo "$limit" >"$cgroup/$limit_file"
  echo "memory cgroup: $cgroup/$limit_file = $((limit >> 20)) MB, the idle program uses" \
    "$((resident_kb / 1024)) MB; list of $list_mb MB"
  memory_case memory-cgroup sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$cgroup"
fi

[ "$failures" -eq 0 ] && echo "memory limits: all cases passed"
exit "$failures"
