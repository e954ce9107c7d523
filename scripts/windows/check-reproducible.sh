#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows program once more, from a copy of the source (other file times, no history) in another
# folder, later, and checks that its installer and zip are byte for byte those of BUILD_DIR's windows-packages/
# (made by scripts/windows/check-installer.sh), as two builds of one commit must be. Only what the packages
# need is built: the program, without the tests. ./dev windows runs it.
#   scripts/windows/check-reproducible.sh PRESET BUILD_DIR   (PRESET: the one BUILD_DIR was configured with;
#                                                              KWPAGES_QT_MINGW set as for that build)
set -euo pipefail
preset=$1
build=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
first=$build/windows-packages
epoch=$(sed -n 's/^KWPAGES_SOURCE_DATE_EPOCH:INTERNAL=//p' "$build/CMakeCache.txt")
host=$(sed -n 's/^KWPAGES_PROMOTION_HOST:STRING=//p' "$build/CMakeCache.txt")
[ -n "$epoch" ] && [ -n "$host" ] || { echo "FAIL: $build is not a configured build folder"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kwpages-windows-again.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/source
mkdir -p "$copy"
tar -C "$root" --exclude=./.git --exclude=./.cache --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$copy" -xmf -

echo "Building the Windows program again in $work, SOURCE_DATE_EPOCH $epoch"
(cd "$copy" && SOURCE_DATE_EPOCH=$epoch cmake --preset "$preset" -B "$work/build" -DKWPAGES_BUILD_TESTS=OFF \
  -DKWPAGES_PROMOTION_HOST="$host" >"$work/configure.log") || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" --target keyword-pages installed_help >"$work/build.log" || { tail -n 30 "$work/build.log"; exit 1; }
cpack --config "$work/build/CPackConfig.cmake" -G "NSIS;ZIP" -B "$work/packages" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }

failures=0
for first_package in "$first"/keyword-pages-*-win64.exe "$first"/keyword-pages-*-win64.zip; do
  name=$(basename "$first_package")
  second_package=$work/packages/$name
  if cmp -s "$first_package" "$second_package"; then
    echo "$name: identical, SHA-256 $(sha256sum <"$first_package" | cut -d' ' -f1)"
    continue
  fi
  failures=$((failures + 1))
  echo "FAIL: $name differs between $first and the second build: $(cmp "$first_package" "$second_package" 2>&1)"
  # The program folder that CPack packed, file by file.
  generator=ZIP
  [ "${name##*.}" = exe ] && generator=NSIS
  staged=_CPack_Packages/win64/$generator/${name%.*}
  diff -r "$first/$staged" "$work/packages/$staged" || true
done
exit "$failures"
