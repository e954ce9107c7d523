#!/usr/bin/env bash
# The real program answers --version, --help and an unknown option on its command line, without a display and
# without starting its window: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM.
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

# run NAME ARGS...: the program's standard output, standard error and status into $out/NAME.*
run() {
  local name=$1
  shift
  # The program must end on its own; a window that opened would wait for ever.
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$program" "$@" \
    >"$out/$name.out" 2>"$out/$name.err" </dev/null
  echo $? >"$out/$name.status"
}

expect_status() {
  local got
  got=$(cat "$out/$1.status")
  [ "$got" = "$2" ] || fail "$1: status $got, not $2; stderr: $(cat "$out/$1.err")"
}

run version --version
expect_status version 0
[ "$(cat "$out/version.out")" = "Keyword Pages $version" ] || fail "--version printed '$(cat "$out/version.out")'"
[ ! -s "$out/version.err" ] || fail "--version wrote to standard error: $(cat "$out/version.err")"

run help --help
expect_status help 0
grep -q "^Usage: keyword-pages \[options\]$" "$out/help.out" || fail "--help has no usage line: $(cat "$out/help.out")"
grep -q -- "--version" "$out/help.out" || fail "--help does not list --version"
grep -q -- "--help" "$out/help.out" || fail "--help does not list --help"
[ ! -s "$out/help.err" ] || fail "--help wrote to standard error: $(cat "$out/help.err")"

run unknown --frobnicate
expect_status unknown 2
grep -q "Unknown option 'frobnicate'" "$out/unknown.err" || fail "the unknown option is not named: $(cat "$out/unknown.err")"
grep -q "^Usage: keyword-pages \[options\]$" "$out/unknown.err" || fail "no usage with the unknown option"
[ ! -s "$out/unknown.out" ] || fail "an unknown option wrote to standard output"

# Without an option the window is to start: without a display it cannot, which shows that it tried.
run window
[ "$(cat "$out/window.status")" != 0 ] || fail "without a display the window started"
grep -qi "display\|platform" "$out/window.err" || fail "without an option the program did not try to open its window: $(cat "$out/window.err")"

[ "$failures" = 0 ] && echo "PASS: --version, --help and an unknown option answered without a display"
[ "$failures" = 0 ]
