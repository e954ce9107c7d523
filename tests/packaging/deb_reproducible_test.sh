#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of the Debian package from one commit, made as two people would make them: from two copies of the
# source whose files have different times, in two folders at different depths, one after the other. Only what
# the package needs is built. The two packages must be the same, byte for byte.
#  - The first build is configured without SOURCE_DATE_EPOCH: it takes the date itself, the last commit's when
#    the source is a git checkout. The second, a copy without the history, is configured with that date and
#    built and packaged without it, so that the build must hand it to its tools (the resource compiler) itself.
#  - Every member of the package carries that date.
# On a difference it says which parts of the packages differ, and keeps both builds in WORK_DIR.
# Usage: deb_reproducible_test.sh CMAKE CPACK SOURCE_DIR WORK_DIR BUILD_TYPE
set -u
cmake=$1 cpack=$2
source_dir=$(realpath "$3")
work=$4
build_type=$5
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

unset SOURCE_DATE_EPOCH
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# build NAME SOURCE [ENV...]: configures with ENV, builds and packages without it; the package into $work/NAME.deb.
build() {
  local name=$1 source=$2 folder
  shift 2
  folder=$work/$name/build
  env "$@" "$cmake" -S "$source" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DKWPAGES_BUILD_TESTS=OFF \
    >"$work/$name.configure.log" 2>&1 || { cat "$work/$name.configure.log"; return 1; }
  "$cmake" --build "$folder" --target keyword-pages installed_help >"$work/$name.build.log" 2>&1 ||
    { tail -n 30 "$work/$name.build.log"; return 1; }
  (cd "$folder" && "$cpack" -G DEB -B "$work/$name/package") >"$work/$name.cpack.log" 2>&1 ||
    { cat "$work/$name.cpack.log"; return 1; }
  cp "$work/$name"/package/keyword-pages_*.deb "$work/$name.deb"
}

build first "$source_dir" || { fail "the first build failed"; exit "$failures"; }
epoch=$(sed -n 's/^KWPAGES_SOURCE_DATE_EPOCH:INTERNAL=//p' "$work/first/build/CMakeCache.txt")
[ -n "$epoch" ] || { fail "the first build did not say which SOURCE_DATE_EPOCH it took"; exit "$failures"; }
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
  last_commit=$(git -C "$source_dir" log -1 --format=%ct)
  [ "$epoch" = "$last_commit" ] ||
    fail "the build took SOURCE_DATE_EPOCH $epoch, not the last commit's date $last_commit"
fi

# The copy: the source's files, with the time of copying; without its history and without build folders (this
# one among them), which hold a CMakeCache.txt.
copy=$work/another/place/source
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./.git --exclude=./.cache --exclude-tag-all=CMakeCache.txt -cf - . |
  tar -C "$copy" -xmf -
build second "$copy" SOURCE_DATE_EPOCH="$epoch" || { fail "the second build failed"; exit "$failures"; }

if cmp -s "$work/first.deb" "$work/second.deb"; then
  echo "the two packages are identical: $(sha256sum <"$work/first.deb" | cut -d' ' -f1)"
else
  fail "the two packages differ"
  for name in first second; do
    mkdir -p "$work/$name.parts" && (cd "$work/$name.parts" && ar x "../$name.deb")
    dpkg-deb -R "$work/$name.deb" "$work/$name.tree"
  done
  diff <(ar tv "$work/first.deb") <(ar tv "$work/second.deb")
  for part in $(ar t "$work/first.deb"); do
    cmp -s "$work/first.parts/$part" "$work/second.parts/$part" || echo "  member $part differs"
  done
  diff -r "$work/first.tree" "$work/second.tree"
fi

# The archive's members and the files in them carry the date, never the time of the build.
member_time=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%b %e %H:%M %Y')
others=$(TZ=UTC LC_ALL=C ar tv "$work/first.deb" | grep -vF " $member_time ")
[ -z "$others" ] || fail "members of the package with another time than $member_time: $others"
file_time=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
for part in control data; do
  times=$(ar p "$work/first.deb" "$part.tar.gz" | tar -tvz --full-time --utc | awk '{print $4 " " $5}' | sort -u)
  [ "$times" = "$file_time" ] || fail "the files of $part.tar.gz carry other times than $file_time: $times"
done

if [ "$failures" -eq 0 ]; then
  echo "reproducible package: SOURCE_DATE_EPOCH $epoch, in ${SECONDS} s"
  # The two builds are kept only to look into a difference.
  rm -rf "$work"
fi
exit "$failures"
