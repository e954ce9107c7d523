# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# The program writes its counts as the locale writes numbers (LC_NUMERIC). The scripts that read them start it
# with the C locale's numbers, whatever the machine's locale, where Qt groups digits by thousands with a comma.
# Sourced.

# LC_ALL would outweigh LC_NUMERIC; what it set stays set through LANG.
[ -z "${LC_ALL:-}" ] || export LANG=$LC_ALL
unset LC_ALL
export LC_NUMERIC=C.UTF-8
# number N: N as the program writes it there (100000 as 100,000).
number() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"; }
