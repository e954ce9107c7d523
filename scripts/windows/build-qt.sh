#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for Windows x86-64 (qtbase 6.4.2: Core, Gui, Widgets, Test; the windows, offscreen and minimal
# platforms; the Windows Vista style) with mingw-w64 from Debian's own source package, and installs it in
# PREFIX. About an hour on 2 cores. The host's Qt tools (moc, rcc) of the same version do the host's part.
#   scripts/windows/build-qt.sh PREFIX
# Needs: g++-mingw-w64-x86-64-posix mingw-w64-tools qt6-base-dev-tools cmake ninja-build dpkg-dev, and a
# deb-src entry for apt (./dev windows adds one).
set -euo pipefail
prefix=${1:?usage: build-qt.sh PREFIX}
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/mingw-w64-x86_64.cmake
work=$(mktemp -d "${TMPDIR:-/tmp}/kwpages-qt-mingw.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The same Qt version as the host's tools.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
echo "Fetching the source of qt6-base $version"
(cd "$work" && apt-get source --download-only "qt6-base=$version" >/dev/null)
tarball=$(ls "$work"/qt6-base_*.orig.tar.xz)
tar -C "$work" -xf "$tarball"
src=$(ls -d "$work"/qtbase-everywhere-src-*)

# Two faults of Qt 6.4.2 stop the Windows platform plugin from building with OpenGL and Direct2D left out:
#  - qwindowswindow.cpp uses QOpenGLStaticContext under QT_CONFIG(dynamicgl) alone, which stays on;
#  - qwindowsintegration.cpp uses QWindowsDirectWriteFontDatabase, which Gui builds only with direct2d.
windows=$src/src/plugins/platforms/windows
sed -i '/^static inline bool isSoftwareGl()/,/^}/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  "$windows/qwindowswindow.cpp"
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$windows/qwindowsintegration.cpp"
grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$windows/qwindowswindow.cpp"
grep -q 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$windows/qwindowsintegration.cpp"

# Tablet events off: Debian's source drops the wintab headers they need. pkg-config off: it would find the
# host's Linux libraries. Every third-party library bundled, none from the host.
cmake -G Ninja -S "$src" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
  -DBUILD_SHARED_LIBS=ON -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_pkg_config=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_system_md4c=OFF -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON -DFEATURE_png=ON -DFEATURE_jpeg=ON \
  -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
  -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF >"$work/configure.log"
cmake --build "$work/build" --parallel "$(nproc)"
rm -rf "$prefix.partial"
cmake --install "$work/build" >/dev/null
# Only a whole install takes the final name, so that an interrupted build is never taken for a ready Qt.
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
echo "Qt for Windows installed in $prefix"
