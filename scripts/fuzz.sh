#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes one target with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh TARGET SECONDS     TARGET: text_lines or page_name
# Builds with clang in build-fuzz/ (the preset fuzz). New inputs go to build-fuzz/corpus/TARGET, crashes to
# build-fuzz/crashes/; the committed seeds in fuzz/corpus/TARGET are only read. Copy an input worth keeping
# into fuzz/corpus/TARGET by hand: CI then runs it on every test run.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: scripts/fuzz.sh text_lines|page_name SECONDS}
seconds=${2:?usage: scripts/fuzz.sh text_lines|page_name SECONDS}
build=build-fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${target}_fuzzer"

mkdir -p "$build/corpus/$target" "$build/crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build/crashes/$target-" "$build/corpus/$target" "fuzz/corpus/$target"
