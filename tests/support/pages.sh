# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Checking the pages a run left in a folder, and acting on a run the moment one of its pages appears, for the
# tests that drive a real program. Sourced.

# check_pages REFERENCE KEYWORD FOLDER: prints "PAGES BROKEN" for a folder in which every page KEYWORD'.html'
# must hold exactly REFERENCE (the page of KEYWORD) with its own keyword in place of KEYWORD. Any other file
# but list.txt is broken, and named on standard error.
check_pages() {
  perl -e '
    my ($reference, $keyword, $folder) = @ARGV;
    local $/;
    open my $r, "<:raw", $reference or die "no reference page\n";
    my $page = <$r>;
    opendir my $d, $folder or die "no folder $folder\n";
    my ($pages, $broken) = (0, 0);
    for my $name (sort readdir $d) {
      next if $name eq "." || $name eq ".." || $name eq "list.txt";
      if ($name !~ /^(.*)\.html$/) { print STDERR "unexpected file $name\n"; $broken++; next }
      my $own = $1;
      open my $f, "<:raw", "$folder/$name" or die;
      my $bytes = <$f> // "";
      (my $expected = $page) =~ s/\Q$keyword\E/$own/g;
      $pages++;
      if ($bytes ne $expected) { print STDERR "broken page $name, " . length($bytes) . " bytes\n"; $broken++ }
    }
    print "$pages $broken\n";' "$@"
}

# once_there SECONDS FILE COMMAND...: runs COMMAND the moment FILE exists (it looks every millisecond), so that
# what a test does to a run lands within a page or two of the run's writing FILE, however fast or busy the
# machine; a shell's poll lands hundreds of pages later. "signal NAME PID" as COMMAND sends that signal from
# the same process, at once. Returns COMMAND's status; 1, having run nothing, when FILE is not there within
# SECONDS.
once_there() {
  perl -e '
    use Time::HiRes qw(sleep time);
    my ($seconds, $file, @command) = @ARGV;
    my $deadline = time + $seconds;
    until (-e $file) {
      exit 1 if time > $deadline;
      sleep 0.001;
    }
    exit(kill($command[1], $command[2]) == 1 ? 0 : 1) if $command[0] eq "signal";
    exec { $command[0] } @command or exit 1;' "$@"
}
