#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs of the program's window (the driver) with its working folder on the file systems of USB sticks and
# SD cards, each a fresh image: exFAT through FUSE (exfat-fuse), FAT through FUSE (fusefat), and exFAT and
# FAT through the kernel's own drivers where this kernel has them (skipped otherwise, saying why). Every run
# must write every page, and each page must hold exactly the bytes that a run on the ordinary disk writes
# for the same keyword; the message must say that the pages were written. Keywords that differ only in letter
# case get numbered pages there, and pages of their own names on the ordinary disk.
# Usage: removable_media_test.sh DRIVER   (as root)
set -u
driver=$1
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_root "mounting exFAT and FAT images"

all_written_text="HTML files created in"
# Said once where the file system takes neither a rename that refuses to replace nor links (exFAT and FAT through
# FUSE), so that pages are written under their own names from their first byte.
in_place_text="Pages were written straight under their own names, as the disk or server that holds this folder offers \
no safer way (as on USB sticks and memory cards, whose file system is FAT or exFAT, and on some network folders): \
if the program is ever stopped by force, the disk removed or the connection lost during a run, the page being \
written may be left incomplete."

# Names every one of these file systems holds; exFAT holds any Unicode name as well.
printf 'alpha\r\nBeta Gamma\r\ndelta-4\r\nepsilon.test\r\nzeta_6\r\n' >"$scratch/list.txt"
printf 'café au lait\r\n' >"$scratch/unicode.txt"

# written_pages NAME FOLDER LIST: a run of the driver over LIST in FOLDER; sets message.
written_pages() {
  mkdir -p "$2"
  cp "$3" "$2/list.txt"
  drive "$1" "$2"
  await_ready || fail "$1: the driver did not start: $(cat "$out.errors")"
  await_message 60 || fail "$1: no closing message"
  kill -TERM "$pid"
}

written_pages reference "$scratch/reference/ISP" <(cat "$scratch/list.txt" "$scratch/unicode.txt")
[ "$message" = "$all_written_text $scratch/reference/ISP directory." ] || fail "reference: the message said: $message"

# same_pages NAME FOLDER LIST IN_PLACE: every keyword of LIST has its page in FOLDER, byte for byte as the
# reference; the message tells of pages written in place once when IN_PLACE is 1, never when it is 0.
same_pages() {
  local name=$1 folder=$2 in_place=$4 keyword missing=0 different=0
  while IFS= read -r keyword; do
    keyword=${keyword%$'\r'}
    if [ ! -f "$folder/$keyword.html" ]; then
      missing=$((missing + 1))
    elif ! cmp -s "$folder/$keyword.html" "$scratch/reference/ISP/$keyword.html"; then
      different=$((different + 1))
    fi
  done <"$3"
  echo "$name: $(pages_in "$folder") pages; the message: ${message%%$'\n'*}"
  [ "$missing" -eq 0 ] && [ "$different" -eq 0 ] ||
    fail "$name: $missing pages missing, $different different from the page written on the ordinary disk"
  grep -qF -- "$all_written_text $folder directory." <<<"$message" || fail "$name: the message said: $message"
  [ "$(grep -cxF -- "$in_place_text" <<<"$message")" -eq "$in_place" ] ||
    fail "$name: the message should tell of pages written in place $in_place times; it said: $message"
}

# medium NAME MOUNT_FUNCTION LIST IN_PLACE [MOUNT ARGUMENTS BEFORE THE IMAGE...]
medium() {
  local name=$1 mount=$2 list=$3 in_place=$4
  shift 4
  if ! "$mount" "$@" "$scratch/$name.img" "$scratch/$name" 64 >"$scratch/$name.why"; then
    if [ "$mount" = mount_kernel ]; then
      echo "$name: skipped, $(cat "$scratch/$name.why")"
    else
      fail "$name: $(cat "$scratch/$name.why")"
    fi
    return
  fi
  written_pages "$name" "$scratch/$name/ISP" "$list"
  same_pages "$name" "$scratch/$name/ISP" "$list" "$in_place"
}

cat "$scratch/list.txt" "$scratch/unicode.txt" >"$scratch/exfat-list.txt"
medium exfat-fuse mount_exfat_fuse "$scratch/exfat-list.txt" 1
medium fat-fuse mount_fat_fuse "$scratch/list.txt" 1
medium exfat-kernel mount_kernel "$scratch/exfat-list.txt" 0 exfat
medium vfat-kernel mount_kernel "$scratch/exfat-list.txt" 0 vfat

# Names that differ only in letter case: one name on FAT and exFAT, as on Windows, so the first keyword keeps it
# and the others get a number; on the ordinary disk each keeps its own.
printf 'Hedge\r\nhedge\r\nHEDGE\r\n' >"$scratch/cases.txt"
# letter_case NAME FOLDER NUMBERED: the pages of that list, the second and third numbered when NUMBERED is 1.
letter_case() {
  local name=$1 folder=$2 numbered=$3 names expected=$'HEDGE\\.html\nHedge\\.html\nhedge\\.html'
  written_pages "$name" "$folder" "$scratch/cases.txt"
  names=$(find "$folder" -maxdepth 1 -name '*.html' -printf '%f\n' | LC_ALL=C sort)
  [ "$numbered" = 1 ] && expected=$'HEDGE[0-9]+\\.html\nHedge\\.html\nhedge[0-9]+\\.html'
  echo "$name: $(tr '\n' ' ' <<<"$names")"
  [[ $names =~ ^$expected$ ]] || fail "$name: the pages of Hedge, hedge and HEDGE are named: $names"
}
letter_case letter-case-disk "$scratch/letter-case-disk/ISP" 0
for medium in exfat-fuse fat-fuse; do
  if mount_"${medium/-/_}" "$scratch/case-$medium.img" "$scratch/case-$medium" 64 >"$scratch/case-$medium.why"; then
    letter_case "letter-case-$medium" "$scratch/case-$medium/ISP" 1
  else
    fail "letter-case-$medium: $(cat "$scratch/case-$medium.why")"
  fi
done

[ "$failures" -eq 0 ] && echo "removable media: all cases passed"
exit "$failures"
