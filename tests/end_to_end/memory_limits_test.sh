#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's window (the driver) under a memory limit that a list is too large for, while the machine has
# plenty free: an address-space limit (prlimit --as) of the memory the idle program maps and a little more.
# With text typed into "Link Text", "Make HTML web pages" is clicked. The program must not abort (exit 134)
# nor be killed: it refuses the list with its "too large for the memory" message, which names the limit it met
# (not the memory the machine has free), no page is written, and
# once the message is shown the window is still up with the typed text in its field.
# Usage: memory_limits_test.sh DRIVER
set -u
driver=$1
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_commands prlimit

too_large_text="too large for the memory this program may use"
limit_text="(its address space)"
typed="typed before the click"
# Over the limits below by far, and every keyword one that the run refuses before it touches the disk.
list_mb=300
[ "${KWPAGES_LONG_TESTS:-0}" = 1 ] && list_mb=1000
headroom_mb=150

# Under AddressSanitizer the address space is the sanitizer's shadow: an address-space limit means nothing.
asan=0
ldd "$driver" | grep -q libasan && asan=1

yes 'k/a keyword the run refuses' | head -c "${list_mb}000000" >"$scratch/list.txt"

# memory_case NAME [COMMAND PREFIX...]: the driver started behind the prefix over the large list.
memory_case() {
  local name=$1 folder=$scratch/$1/ISP began=$EPOCHREALTIME
  shift
  mkdir -p "$folder"
  ln -s "$scratch/list.txt" "$folder/list.txt"
  driver_prefix=("$@")
  drive "$name" "$folder" --type Text2 "$typed"
  driver_prefix=()
  if ! await_ready; then
    fail "$name: the window did not appear: $(cat "$out.errors")"
    return
  fi
  if ! await_message 120; then
    if ended "$pid"; then
      wait "$pid" 2>/dev/null
      fail "$name: the program ended with status $? after the click: $(tail -n 2 "$out.errors" | tr '\n' ' ')"
    else
      fail "$name: no message within 120 s"
    fi
    return
  fi
  echo "$name: message after $(seconds_since "$began") s: ${message%%$'\n'*}"
  grep -qF -- "$too_large_text" <<<"$message" || fail "$name: the message does not say the list is too large: $message"
  grep -qF -- "$limit_text" <<<"$message" || fail "$name: the message does not name the limit it met: $message"
  [ "$(pages_in "$folder")" -eq 0 ] || fail "$name: pages were written"
  wait_until 10 grep -q '^Text2: ' "$out" || fail "$name: the driver did not tell what Link Text holds"
  running "$pid" || fail "$name: the program ended once the message was shown"
  local kept
  kept=$(sed -n 's/^Text2: //p' "$out" | head -n 1)
  [ "$kept" = "$typed" ] || fail "$name: Link Text holds \"$kept\", not the typed \"$typed\""
  kill_now "$pid"
}

# idle_figure FIELD: a figure (in kB) of /proc/PID/status of the idle window, on a start of its own.
idle_figure() {
  mkdir -p "$scratch/idle-$1/ISP"
  drive "idle-$1" "$scratch/idle-$1/ISP" --no-run
  await_ready || fail "idle: the window did not appear: $(cat "$out.errors")"
  awk -v field="$1:" '$1 == field { print $2 }' "/proc/$pid/status"
  kill_now "$pid"
}

# ---- An address-space limit.
if [ "$asan" = 1 ]; then
  echo "address-space limit: skipped under AddressSanitizer, whose shadow memory is address space"
else
  mapped_kb=$(idle_figure VmSize)
  limit=$(((mapped_kb + headroom_mb * 1024) * 1024))
  echo "address-space limit: the idle window maps $((mapped_kb / 1024)) MB; limit $((limit >> 20)) MB," \
    "list of $list_mb MB"
  memory_case address-space-limit prlimit --as="$limit"
fi

[ "$failures" -eq 0 ] && echo "memory limits: all cases passed"
exit "$failures"
