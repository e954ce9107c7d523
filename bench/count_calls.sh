#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The system calls a page costs the window run and the writer of the bench (kwpages_bench --window-once and
# --baseline-once), each on a folder of the local disk and on an sshfs mount (-o cache=no) of a folder served by
# an SSH server of its own (bench/remote_mounts.sh), counted by strace -c -f. A run of one keyword is counted as
# well and taken off, so that what a process does once (starting, loading libraries and fonts, flushing its own
# temporary folder) is not spread over the pages:
#
#   calls a page = (calls over N keywords - calls over 1 keyword) / (N - 1)
#
#   bench/count_calls.sh [N]     N keywords, 1000 by default
#
# Builds the release preset first, as ./dev bench does. It installs nothing: without strace it says so and ends
# (apt-get install strace); without root, sshd or sshfs it counts on the local disk only and says what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-1000}
if ! command -v strace >/dev/null; then
  echo "strace is missing (apt-get install strace)" >&2
  exit 77
fi
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bench=$PWD/build-release/bench/kwpages_bench
relay=$PWD/build-release/bench/delay_relay

# shellcheck source=bench/remote_mounts.sh
source bench/remote_mounts.sh
work=$(mktemp -d)
trap 'remote_mounts_down >/dev/null 2>&1; rm -rf --one-file-system "$work"' EXIT
mkdir -p "$work/local"

# count WHAT SERVED SEEN KEYWORDS: the strace summary of one run of WHAT (window or writer) over KEYWORDS, in a
# fresh folder that this machine holds under SERVED and the run sees under SEEN, into $work/summary.
count() {
  local what=$1 served=$2 seen=$3 keywords=$4
  local folder=$what-$keywords-$RANDOM
  mkdir -p "$served/$folder"
  case $what in
    window)
      LC_ALL=C awk -v n="$keywords" 'BEGIN { for (i = 0; i < n; i++) printf "%d-keyword of the bench\r\n", i }' \
        >"$served/$folder/list.txt"
      strace -c -f -o "$work/summary" "$bench" --window-once "$seen/$folder" >/dev/null 2>"$work/errors" ;;
    writer) strace -c -f -o "$work/summary" "$bench" --baseline-once "$keywords" "$seen/$folder" >/dev/null 2>"$work/errors" ;;
  esac
  local pages
  pages=$(find "$served/$folder" -maxdepth 1 -name '*.html' | wc -l)
  rm -rf "$served/${folder:?}"
  if [ "$pages" -ne "$keywords" ]; then
    echo "the $what wrote $pages pages of $keywords in $seen: $(tail -n 3 "$work/errors")" >&2
    return 1
  fi
}

# per_page COLUMN WHAT SERVED SEEN: "SYSCALL CALLS-A-PAGE COLUMN" lines for one run of each size, into $work/table.
per_page() {
  local column=$1 what=$2 served=$3 seen=$4
  count "$what" "$served" "$seen" 1
  mv "$work/summary" "$work/one"
  count "$what" "$served" "$seen" "$n"
  # strace -c: "% time, seconds, usecs/call, calls, [errors,] syscall", between lines of dashes, then "total".
  awk -v n="$n" -v column="$column" '
    $1 ~ /^[0-9.]+$/ && $NF != "total" { if (FNR == NR) one[$NF] = $4; else many[$NF] = $4 }
    END { for (call in many) printf "%s %.3f %s\n", call, (many[call] - one[call]) / (n - 1), column }
  ' "$work/one" "$work/summary" >>"$work/table"
}

: >"$work/table"
columns="window-local writer-local"
per_page window-local window "$work/local" "$work/local"
per_page writer-local writer "$work/local" "$work/local"
if ! remote_mounts_missing; then
  echo "sshfs skipped: missing $missing" >&2
elif remote_mounts_up "$relay" 5 -o cache=no >"$work/why" 2>&1; then
  columns="$columns window-sshfs writer-sshfs"
  per_page window-sshfs window "$remote_served" "$remote_direct"
  per_page writer-sshfs writer "$remote_served" "$remote_direct"
else
  echo "sshfs skipped: the mount failed: $(cat "$work/why")" >&2
fi

echo "system calls a page over $n keywords (strace -c -f, a run of 1 keyword taken off), sshfs with -o cache=no:"
# The file-related calls first, in this order; then any other call made at least once in 100 pages.
awk -v columns="$columns" '
  BEGIN {
    split("openat write read close fcntl flock newfstatat statx fstat lseek linkat unlinkat renameat2 getpid " \
          "fsync fdatasync syncfs", order, " ")
    for (i in order) listed[order[i]] = 1
  }
  { value[$1, $3] = $2; calls[$1] = 1 }
  END {
    count = split(columns, column, " ")
    printf "%-12s", "call"
    for (c = 1; c <= count; c++) printf " %13s", column[c]
    printf "\n"
    for (i = 1; i in order; i++) shown[i] = order[i]
    others = ""
    for (call in calls) if (!(call in listed)) others = others " " call
    extra = split(others, more, " ")
    for (j = 1; j <= extra; j++) shown[i - 1 + j] = more[j]
    for (k = 1; k in shown; k++) {
      call = shown[k]
      line = sprintf("%-12s", call); seen = 0
      for (c = 1; c <= count; c++) {
        v = value[call, column[c]] + 0
        if (v > -0.005 && v < 0.005) v = 0
        if (v >= 0.01 || v <= -0.01) seen = 1
        line = line sprintf(" %13.2f", v)
      }
      if (seen) print line
    }
  }
' "$work/table"
