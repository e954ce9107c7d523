#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs of the driver of the window on a store (tests/tools/slow_store) that answers the naming of a page as a
# server at a distance may:
#  - reply lost: every rename and link does its work, then answers an I/O error. Each keyword gets its page
#    once, under its own name, and the message says that every page was written.
#  - taken name refused: a rename or link onto a taken name answers "Operation not permitted" instead of "File
#    exists", as OpenSSH's SFTP server and sshfs answer when another computer made the name a moment before,
#    and another computer makes some names just before the program's rename or link of them. A taken name gets
#    a number, no keyword is skipped, the files that were there stay as they were, and the pages are still
#    written where nobody sees them first: no page is written straight under its own name.
# Usage: naming_answers_test.sh DRIVER SLOW_STORE   (as root)
set -u
driver=$1
slow_store=$2
# shellcheck source=tests/end_to_end/common.sh
source "$(dirname "$0")/common.sh"
skip_unless_root "mounting the store"
skip_unless_commands fusermount3

all_written_text="HTML files created in"
in_place_text="offers no safer way"
keywords=200
taken=20

reference_page

# naming_case NAME STORE_OPTIONS...: a run over $keywords keywords in a fresh folder on a store of its own, the
# first $taken names taken by files of another program's; sets message and folder.
# Another computer's names, made as the program names its pages: the $taken from the 100th keyword on.
numbered_list $((100 + taken)) 'kw%06d.html\n' | tail -n "$taken" >"$scratch/names-to-take"
naming_case() {
  local name=$1
  shift
  mount_slow_store "$scratch/$name-backing" "$scratch/$name" --log "$scratch/$name.log" "$@" || return 1
  folder=$scratch/$name/ISP
  mkdir -p "$folder"
  numbered_list "$keywords" 'kw%06d\r\n' >"$folder/list.txt"
  local i
  for ((i = 0; i < taken; i++)); do
    printf 'theirs %d\n' "$i" >"$folder/$(printf 'kw%06d' "$i").html"
  done
  drive "$name" "$folder"
  await_ready || fail "$name: the driver did not start: $(cat "$out.errors")"
  await_message 120 || fail "$name: no closing message"
  kill -TERM "$pid"
  echo "$name: $(pages_in "$folder") pages; the message: ${message%%$'\n'*}"
}

# pages_as_made FOLDER: "OWN NUMBERED BROKEN THEIRS": the keywords with a page of their own name as the run writes
# it, those with a numbered page, files that are neither, and other programs' files kept as they were.
pages_as_made() {
  perl -e '
    my ($reference, $folder) = @ARGV;
    local $/;
    open my $r, "<:raw", $reference or die "no reference page\n";
    my $page = <$r>;
    opendir my $d, $folder or die "no folder $folder\n";
    my ($own, $numbered, $broken, $theirs) = (0, 0, 0, 0);
    for my $name (sort readdir $d) {
      next if $name eq "." || $name eq ".." || $name eq "list.txt";
      open my $f, "<:raw", "$folder/$name" or die;
      my $bytes = <$f> // "";
      if ($name =~ /^kw(\d{6})\.html$/ && ($bytes eq "theirs " . ($1 + 0) . "\n" || $bytes eq "another computer\x27s\n")) {
        $theirs++;
        next;
      }
      if ($name =~ /^(kw\d{6})(\d*)\.html$/) {
        my ($keyword, $number) = ($1, $2);
        (my $expected = $page) =~ s/kw000000/$keyword/g;
        if ($bytes eq $expected) { $number eq "" ? $own++ : $numbered++; next }
      }
      print STDERR "unexpected file $name, " . length($bytes) . " bytes\n";
      $broken++;
    }
    print "$own $numbered $broken $theirs\n";' "$scratch/reference.html" "$1"
}

# made_as NAME OWN NUMBERED THEIRS: the folder of the case holds that many pages of their own names, numbered
# pages and other computers' files, nothing else; the message says that every page was written, and none in place.
made_as() {
  local name=$1 own numbered broken theirs
  read -r own numbered broken theirs < <(pages_as_made "$folder")
  [ "$own" -eq "$2" ] && [ "$numbered" -eq "$3" ] && [ "$broken" -eq 0 ] && [ "$theirs" -eq "$4" ] ||
    fail "$name: $own pages of their own names (of $2), $numbered numbered (of $3), $broken other files," \
      "$theirs other computers' files kept (of $4)"
  [ "${message%%$'\n'*}" = "$all_written_text $folder directory." ] || fail "$name: the message said: $message"
  ! grep -qF -- "$in_place_text" <<<"$message" || fail "$name: pages were written in place: $message"
}

# ---- Reply lost after the work was done.
if naming_case reply-lost --fail-after-naming EIO; then
  made_as "reply lost" $((keywords - taken)) "$taken" "$taken"
else
  fail "reply lost: the store could not be mounted"
fi

# ---- A taken name refused as not permitted, and names taken as the run names its pages.
if naming_case taken-refused --refuse-taken-names EPERM --take-names-listed "$scratch/names-to-take"; then
  made_as "taken refused" $((keywords - 2 * taken)) $((2 * taken)) $((2 * taken))
else
  fail "taken refused: the store could not be mounted"
fi

[ "$failures" -eq 0 ] && echo "naming answers: all cases passed"
exit "$failures"
