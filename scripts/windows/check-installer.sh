#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows installer and zip from a Windows build folder with CPack, then installs and uses them
# under Wine (tests/windows/installed_program_test.sh). Also run by ctest as windows.installed_program.
# Usage: scripts/windows/check-installer.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$build/windows-packages

# NSIS makes the installer; ./dev installs it with the rest of the Windows build's tools.
command -v makensis >/dev/null || { echo "FAIL: makensis is missing (Debian package nsis; ./dev installs it)"; exit 1; }

rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G "NSIS;ZIP" -B "$out"
installer=$(echo "$out"/keyword-pages-*-win64.exe)
zip=$(echo "$out"/keyword-pages-*-win64.zip)
echo "installer: $(stat -c %s "$installer") bytes, zip: $(stat -c %s "$zip") bytes"
exec "$root/tests/support/with_xvfb.sh" "$root/tests/windows/installed_program_test.sh" "$installer" "$zip" \
  "$build/bin/window_texts.exe"
