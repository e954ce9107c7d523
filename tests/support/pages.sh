# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Checking the pages a run left in a folder, for the tests that drive a real program. Sourced.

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
