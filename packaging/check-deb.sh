#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks it with lintian, installs it on this machine with apt-get, lists its files
# and checks its copyright, changelog and manual page, asks it its version, starts the
# installed program under Xvfb for a few seconds and takes a screenshot, then removes the package again.
# It installs system-wide, so it is not part of ./dev test; run it by hand on a Debian 12 machine (or in a
# throw-away container):
#   packaging/check-deb.sh [screenshot.png]      (default: build-deb/installed-program.png)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-deb
shot=$(realpath -m "${1:-$build/installed-program.png}")
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

tools=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev dpkg-dev lintian xvfb xauth x11-utils imagemagick)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== Installing the tools: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

if dpkg-query -W -f='${Status}' keyword-pages 2>/dev/null | grep -q 'install ok installed'; then
  echo "keyword-pages is installed already; remove it first (apt-get remove keyword-pages)" >&2
  exit 1
fi

echo "== Building the package in $build/"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWPAGES_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/keyword-pages_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/keyword-pages_*.deb)
deb=$(realpath "${debs[0]}")
dpkg-deb --info "$deb"
echo "== lintian $deb"
lintian --fail-on error "$deb"

home=$(mktemp -d)
cleanup() {
  echo "== Removing the package"
  apt_get remove -y -qq keyword-pages >/dev/null
  if dpkg-query -W -f='${Status}' keyword-pages 2>/dev/null | grep -q 'install ok installed'; then
    echo "keyword-pages is still installed" >&2
  else
    echo "keyword-pages removed"
  fi
  rm -rf "$home"
}
echo "== Installing $deb"
trap cleanup EXIT
apt_get install -y -qq "$deb"

echo "== dpkg -L keyword-pages"
dpkg -L keyword-pages
for doc in /usr/share/doc/keyword-pages/copyright /usr/share/doc/keyword-pages/changelog.gz \
  /usr/share/doc/keyword-pages/help/search-engine-optimization.html \
  /usr/share/man/man1/keyword-pages.1.gz; do
  [ -f "$doc" ] || { echo "$doc is missing" >&2; exit 1; }
done
echo "== keyword-pages --version"
/usr/bin/keyword-pages --version

echo "== Starting the installed /usr/bin/keyword-pages under Xvfb (HOME=$home, so its working folder goes there)"
mkdir -p "$(dirname "$shot")"
tests/support/with_xvfb.sh --screen 1024x768x24 bash -c '
  HOME=$1 /usr/bin/keyword-pages &
  pid=$!
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    echo "keyword-pages ended within 3 seconds (exit status $status)" >&2
    exit 1
  fi
  echo "Windows on the screen:"
  xwininfo -root -tree | grep -E "^ +0x[0-9a-f]+ \"" || true
  import -window root "$2"
  kill "$pid"
  wait "$pid" || true
' _ "$home" "$shot"

colours=$(convert "$shot" -format %k info:)
if [ "$colours" -le 1 ]; then
  echo "The screenshot $shot is blank" >&2
  exit 1
fi
echo "Screenshot: $shot ($colours colours); keyword-pages was running when it was taken"
