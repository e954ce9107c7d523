#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program answers --version, --help, an unknown option and a plain argument on its command line, without
# a display and without starting its window: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM. Qt's own options
# start the window, which without a display the program refuses in a line of its own.
#   command_line_test.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME ARGS...: the program's standard output, standard error and status into $out/NAME.*, with HOME as
# $out/home, or unset when $home_unset is 1.
home_unset=0
extra_env=()
run() {
  local name=$1
  shift
  local home=(HOME="$out/home")
  [ "$home_unset" = 1 ] && home=(-u HOME)
  # The program must end on its own; a window that opened would wait for ever. A Wayland compositor of the
  # machine's own session is out of reach too: its socket lies in XDG_RUNTIME_DIR.
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM "${home[@]}" XDG_RUNTIME_DIR="$out/runtime" \
    "${extra_env[@]}" timeout 60 "$program" "$@" >"$out/$name.out" 2>"$out/$name.err" </dev/null
  echo $? >"$out/$name.status"
}
mkdir "$out/home"
mkdir -m 700 "$out/runtime"

expect_status() {
  local got
  got=$(cat "$out/$1.status")
  [ "$got" = "$2" ] || fail "$1: status $got, not $2; stderr: $(cat "$out/$1.err")"
}

run version --version
expect_status version 0
expected_version="Keyword Pages $version
Copyright (C) 2026 Keyword Pages maintainers.
License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
[ "$(cat "$out/version.out")" = "$expected_version" ] || fail "--version printed '$(cat "$out/version.out")'"
[ ! -s "$out/version.err" ] || fail "--version wrote to standard error: $(cat "$out/version.err")"

run help --help
expect_status help 0
grep -q "^Usage: keyword-pages \[options\]$" "$out/help.out" || fail "--help has no usage line: $(cat "$out/help.out")"
grep -q -- "--version" "$out/help.out" || fail "--help does not list --version"
grep -q -- "--help" "$out/help.out" || fail "--help does not list --help"
grep -qxF "Its working folder, which holds list.txt and the pages: $out/home/ISP" "$out/help.out" ||
  fail "--help does not name the working folder: $(cat "$out/help.out")"
grep -q "^Qt's standard options, .* are accepted as well" "$out/help.out" || fail "--help does not accept Qt's options"
# The help installed with the program, where the package puts it beside the program's folder: for a program in
# PREFIX/bin, PREFIX/share/doc/keyword-pages/help (packaging.install_tree finds the page there).
help_page=$(realpath -m "$(dirname "$(realpath "$program")")/../share/doc/keyword-pages/help/search-engine-optimization.html")
grep -qxF "The help, on this computer: $help_page" "$out/help.out" ||
  fail "--help does not name the help on this computer, $help_page: $(cat "$out/help.out")"
[ ! -s "$out/help.err" ] || fail "--help wrote to standard error: $(cat "$out/help.err")"

home_unset=1 run help-without-home --help
expect_status help-without-home 0
grep -qF "the folder ISP in your home folder (~/ISP)" "$out/help-without-home.out" ||
  fail "--help without HOME does not say where the working folder belongs: $(cat "$out/help-without-home.out")"

run unknown --frobnicate
expect_status unknown 2
grep -q "Unknown option 'frobnicate'" "$out/unknown.err" || fail "the unknown option is not named: $(cat "$out/unknown.err")"
grep -q "^Usage: keyword-pages \[options\]$" "$out/unknown.err" || fail "no usage with the unknown option"
[ ! -s "$out/unknown.out" ] || fail "an unknown option wrote to standard output"

# A file named as if it were the list is refused as an unknown option is.
run plain list.txt
expect_status plain 2
grep -qF "Unexpected argument 'list.txt'" "$out/plain.err" || fail "the plain argument is not named: $(cat "$out/plain.err")"
grep -q "^Usage: keyword-pages \[options\]$" "$out/plain.err" || fail "no usage with the plain argument"
[ ! -s "$out/plain.out" ] || fail "a plain argument wrote to standard output"

# Without an option, and with Qt's own, the window is to start: without a display it cannot, and the program
# says so in one line and ends with status 1, where Qt would end it with a core dump (status 134).
no_display_line="Keyword Pages needs the display of a desktop session for its window, and there is none here: start it from the desktop, or over SSH with X forwarding (ssh -X)."
tries_the_window() {
  local name=$1
  shift
  run "$name" "$@"
  expect_status "$name" 1
  [ "$(cat "$out/$name.err")" = "$no_display_line" ] ||
    fail "$name: the program did not say in one line that it needs a display: $(cat "$out/$name.err")"
  [ ! -s "$out/$name.out" ] || fail "$name: wrote to standard output: $(cat "$out/$name.out")"
}
tries_the_window window
tries_the_window qt-options -reverse --style=fusion
tries_the_window x11-asked-for -platform xcb
extra_env=(QT_QPA_PLATFORM=xcb) tries_the_window x11-in-the-environment
extra_env=(QT_QPA_PLATFORM="wayland;xcb") tries_the_window wayland-or-x11
extra_env=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-9) tries_the_window wayland-socket-missing

[ "$failures" = 0 ] && echo "PASS: --version, --help, an unknown option and a plain argument answered without a display, and a start without one refused in a line"
[ "$failures" = 0 ]
