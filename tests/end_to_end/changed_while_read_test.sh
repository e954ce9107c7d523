#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keyword list read from a store (tests/tools/slow_store) that holds the reading at an offset while a file
# exists, and the folder or the list changed while the reading is held there, through the driver of the window:
#  - folder replaced: ~/ISP renamed away and a link to another folder put in its place while its list is
#    read. No page may go into the link's folder: the run keeps to the folder it began with, writing every
#    page there, or it writes none there and says that the folder was moved or replaced. It may not say that
#    the pages were written when they were not.
#  - list changed: list.txt (a link to a file on the store) shortened, cut inside a UTF-8 character,
#    overwritten in place with other keywords of the same length, or saved in place (emptied and written
#    again) while it is read. The run is refused with a message that says the list changed while it was read
#    and asks to run again, and no page is written (no keyword cut short, no name decoded as 8-bit text).
# Usage: changed_while_read_test.sh DRIVER SLOW_STORE   (as root)
set -u
driver=$1
slow_store=$2
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_root "mounting the store"
skip_unless_commands fusermount3

# The texts the run's messages must hold; the first is the reason a keyword gets when its folder goes.
folder_replaced_text="the working folder was moved, deleted or replaced"
list_changed_text="changed while it was read"
run_again_text="again"
all_written_text="HTML files created in"

# The store holds every read of a list that reaches its hold offset while $hold exists, and logs it as "held": the
# test makes its change then, and lets the reading go on.
hold=$scratch/hold
mount_slow_store "$scratch/backing" "$scratch/store" --hold-reads-from $((1 << 20)) --hold-reads-while "$hold" \
  --log "$scratch/store.log" || exit 1
mount_slow_store "$scratch/backing-2" "$scratch/store-2" --hold-reads-from $((16 << 10)) --hold-reads-while "$hold" \
  --log "$scratch/store.log" || exit 1

held() { grep -q '^held .*\.txt ' "$scratch/store.log"; }

reference_page
[ "$message" = "$all_written_text $scratch/reference/ISP directory." ] || fail "reference: the message said: $message"

# ---- The folder replaced by a link while its list (a link to a list on the second store) is read.
home=$scratch/home
keywords=5000
mkdir -p "$home/ISP" "$scratch/other"
numbered_list "$keywords" 'kw%06d\r\n' >"$scratch/store-2/list.txt"
ln -s "$scratch/store-2/list.txt" "$home/ISP/list.txt"
: >"$scratch/store.log"
touch "$hold"
drive folder-replaced "$home/ISP"
await_ready || fail "folder replaced: the driver did not start"
began=$EPOCHREALTIME
if wait_until 30 held; then
  mv "$home/ISP" "$home/ISP.moved"
  ln -s "$scratch/other" "$home/ISP"
  rm -f "$hold"
  await_message 120 || fail "folder replaced: no closing message"
  echo "folder replaced: the list of $keywords keywords was read from the store, the folder replaced" \
    "while its reading was held, the message came after $(seconds_since "$began") s"
  read -r pages broken < <(check_pages "$scratch/reference.html" kw000000 "$home/ISP.moved")
  in_link=$(pages_in "$scratch/other")
  echo "folder replaced: $pages pages in the original folder, $in_link in the link's; the message: ${message%%$'\n'*}"
  [ "$in_link" -eq 0 ] || fail "folder replaced: $in_link pages went into the folder the link leads to"
  [ "$broken" -eq 0 ] || fail "folder replaced: $broken broken files beside $pages pages in the original folder"
  if [ "$pages" -lt "$keywords" ]; then
    grep -qF -- "$folder_replaced_text" <<<"$message" ||
      fail "folder replaced: $pages of $keywords pages in the original folder, but the message said: ${message%%$'\n'*}"
  fi
else
  fail "folder replaced: the list was not read"
  rm -f "$hold"
fi
kill -TERM "$pid"

# ---- The list changed while it is read.
lines=40000
cut=$((lines * 100 * 3 / 4))
# list_of WORD FILL: lines of 100 bytes, WORD (two letters) NNNNNN FILL (90 bytes) CR LF, of which all but
# one in a hundred hold a path separator instead of WORD, so that the run refuses them before it touches
# the disk. The line at the cut is one of those that get a page.
list_of() {
  LC_ALL=C awk -v n="$lines" -v word="$1" -v fill="$2" \
    'BEGIN { for (i = 0; i < n; i++) printf "%s%06d%s\r\n", i % 100 ? "k/" : word, i, fill }'
}
plain=$(printf 'x%.0s' $(seq 90))
accented=$(printf '\303\251%.0s' $(seq 45))
other=$(printf 'z%.0s' $(seq 90))

# Each change is made in the backing folder, beside the store, as the held reading keeps pages of the list locked
# in the kernel, which a change through the store would wait for. A cut is seen through the store at the next look
# at the list's size, or as a read that ends early.
shorten() { truncate -s $((cut + 50)) "$1"; }
# Inside the first é of a line: its lead byte stays, its second byte goes.
cut_inside_character() { truncate -s $((cut + 9)) "$1"; }
overwrite_in_place() { list_of ky "$other" | dd of="$1" bs=1M conv=notrunc status=none; }
save_in_place() { list_of ky "$other" >"$1"; }

# changed_case NAME FILL CHANGE: list.txt in a fresh folder is a link to a list_of kw FILL on the store; CHANGE is
# made to it once its first MB has been read, while the reading is held there.
changed_case() {
  local name=$1 fill=$2 change=$3 folder=$scratch/$1/ISP stored=$scratch/store/$1.txt
  mkdir -p "$folder"
  list_of kw "$fill" >"$stored"
  ln -s "$stored" "$folder/list.txt"
  : >"$scratch/store.log"
  touch "$hold"
  drive "$name" "$folder"
  await_ready || fail "$name: the driver did not start"
  local began=$EPOCHREALTIME
  if ! wait_until 60 held; then
    fail "$name: the list was not read"
    rm -f "$hold"
    kill -TERM "$pid"
    return
  fi
  "$change" "$scratch/backing/$name.txt"
  rm -f "$hold"
  await_message 120 || fail "$name: no closing message"
  local pages garbled
  pages=$(pages_in "$folder")
  garbled=$(find "$folder" -name '*Ã*' | wc -l)
  echo "$name: message after $(seconds_since "$began") s, $pages pages written; the message: ${message%%$'\n'*}"
  [ "$pages" -eq 0 ] || fail "$name: $pages pages were written from a list that changed while it was read"
  [ "$garbled" -eq 0 ] || fail "$name: $garbled pages have names decoded as 8-bit text"
  grep -qF -- "$list_changed_text" <<<"$message" && grep -qF -- "$run_again_text" <<<"$message" ||
    fail "$name: the message does not say that the list changed while it was read: ${message%%$'\n'*}"
  kill -TERM "$pid"
  rm -rf "${folder%/ISP}" "$stored"
}

changed_case shortened "$plain" shorten
changed_case cut-inside-a-character "$accented" cut_inside_character
changed_case overwritten-in-place "$plain" overwrite_in_place
changed_case saved-in-place "$plain" save_in_place

[ "$failures" -eq 0 ] && echo "changed while read: all cases passed"
exit "$failures"
