#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ./dev installs for each command only what it needs: ./dev start, ./dev bench and ./dev site what building and
# starting the program need, never a server, a browser, clang or FUSE; ./dev test everything the tests need.
# Each command runs with apt-get, dpkg-query, sudo and cmake replaced: every package counts as missing, what would
# be installed is written down, and the first cmake ends the command before anything is built.
#   dev_packages_test.sh SOURCE_DIR
# shellcheck disable=SC2016 # the stand-ins written below expand their own variables
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=()

# The stand-ins, which the command finds first on its PATH.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = install ] || exit 0\nshift\nfor a in "$@"; do case $a in -*) ;; *) echo "$a" ;; esac; done >>"%s/installed"\n' \
  "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/bin/sh\necho @build >>"%s/installed"\nexit 1\n' "$work" >"$work/bin/cmake"
chmod +x "$work/bin/"*

# run_dev COMMAND...: into $installed, the packages ./dev COMMAND would install before it builds, one a line.
run_dev() {
  : >"$work/installed"
  PATH="$work/bin:$PATH" "$source_dir/dev" "$@" </dev/null >"$work/out" 2>&1
  grep -qx @build "$work/installed" || problems+=("./dev $*: did not come to its build: $(cat "$work/out")")
  installed=$(grep -vx @build "$work/installed")
}

# Servers, a browser, clang, FUSE and the X tools the tests drive the program with.
not_for_building=(openssh-server openssh-client sshfs rclone python3-pyftpdlib chromium clang libclang-rt-14-dev
  fuse3 libfuse3-dev exfat-fuse exfatprogs fusefat dosfstools xvfb xdotool lintian)
needed_to_build=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev)

for command in start bench site; do
  run_dev "$command"
  for package in "${needed_to_build[@]}"; do
    grep -qx "$package" <<<"$installed" || problems+=("./dev $command does not install $package")
  done
  for package in "${not_for_building[@]}"; do
    ! grep -qx "$package" <<<"$installed" || problems+=("./dev $command installs $package, which building does not need")
  done
done
run_dev site
grep -qx python3 <<<"$installed" || problems+=("./dev site does not install python3, which serves the site")

run_dev test
for package in "${needed_to_build[@]}" "${not_for_building[@]}" libgtest-dev tidy; do
  grep -qx "$package" <<<"$installed" || problems+=("./dev test does not install $package")
done

if [ ${#problems[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${problems[@]}"
  exit 1
fi
echo "PASS: ./dev start, bench and site install what building needs; ./dev test what the tests need"
