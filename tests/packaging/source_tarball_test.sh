#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source tarball that the site offers: made by the build from its source, then made again by a build of that
# tarball unpacked elsewhere (its files with the time of unpacking, no history, SOURCE_DATE_EPOCH given as the
# first build took it), the two must be the same, byte for byte. Its members carry that time, owner and group 0,
# in the order of their names, under keyword-pages-VERSION/, and in a git checkout they are the files git knows of.
# On a difference it keeps both in WORK_DIR.
# Usage: source_tarball_test.sh CMAKE SOURCE_DIR BUILD_DIR WORK_DIR VERSION
set -u
cmake=$1
source_dir=$(realpath "$2")
build_dir=$(realpath "$3")
work=$4
version=$5
name=keyword-pages-$version
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

unset SOURCE_DATE_EPOCH
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

"$cmake" --build "$build_dir" --target source_tarball >"$work/first.log" 2>&1 ||
  { cat "$work/first.log"; fail "the build did not make the source tarball"; exit "$failures"; }
first=$work/first.tar.gz
cp "$build_dir/$name.tar.gz" "$first"
epoch=$(sed -n 's/^KWPAGES_SOURCE_DATE_EPOCH:INTERNAL=//p' "$build_dir/CMakeCache.txt")
[ -n "$epoch" ] || { fail "the build did not say which SOURCE_DATE_EPOCH it took"; exit "$failures"; }

listing=$(tar -tzf "$first")
[ "$(LC_ALL=C sort <<<"$listing")" = "$listing" ] || fail "the members are not in the order of their names"
others=$(grep -v "^$name/" <<<"$listing")
[ -z "$others" ] || fail "members outside $name/: $others"
for file in CMakeLists.txt LICENSE README.md src/main.cpp packaging/source_tarball.cmake; do
  grep -qxF "$name/$file" <<<"$listing" || fail "the tarball lacks $file"
done
grep -qE "^$name/(\.git|build[^/]*|\.cache)/" <<<"$listing" && fail "the tarball holds version control or build files"
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
  [ "$(sed "s|^$name/||" <<<"$listing")" = "$(git -C "$source_dir" -c core.quotePath=false ls-files | LC_ALL=C sort)" ] ||
    fail "the tarball does not hold exactly the files git knows of"
fi
file_time=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
details=$(tar -tvzf "$first" --full-time --utc | awk '{ print $2 " " $4 " " $5 }' | sort -u)
[ "$details" = "0/0 $file_time" ] || fail "members with another owner or time than 0/0 $file_time: $details"
modes=$(tar -tvzf "$first" | awk '{ print $1 }' | sort -u | tr '\n' ' ')
[ "$modes" = "-rw-r--r-- -rwxr-xr-x " ] || fail "members with other modes than rw-r--r-- and rwxr-xr-x: $modes"

# The tarball unpacked elsewhere, with the time of unpacking, and built from there.
copy=$work/another/place
mkdir -p "$copy"
tar -C "$copy" -xmzf "$first"
SOURCE_DATE_EPOCH=$epoch "$cmake" -S "$copy/$name" -B "$copy/build" -G Ninja -DKWPAGES_BUILD_TESTS=OFF \
  >"$work/second.configure.log" 2>&1 || { cat "$work/second.configure.log"; fail "the unpacked source did not configure"; exit "$failures"; }
"$cmake" --build "$copy/build" --target source_tarball >"$work/second.log" 2>&1 ||
  { cat "$work/second.log"; fail "the unpacked source did not make its tarball"; exit "$failures"; }
if cmp -s "$first" "$copy/build/$name.tar.gz"; then
  echo "the two source tarballs are identical: $(sha256sum <"$first" | cut -d' ' -f1)"
else
  fail "the tarball made from the unpacked tarball differs"
  diff <(tar -tvzf "$first" --full-time) <(tar -tvzf "$copy/build/$name.tar.gz" --full-time) | head -n 20
fi

[ "$failures" -eq 0 ] && rm -rf "$work"
exit "$failures"
