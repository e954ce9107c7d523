#!/usr/bin/env bash
# Makes the Windows installer and zip from a Windows build folder with CPack, then installs and uses them
# under Wine (tests/windows/installed_program_test.sh). Also run by ctest as windows.installed_program.
# Usage: scripts/windows/check-installer.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$build/windows-packages

packages=(nsis xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G "NSIS;ZIP" -B "$out"
installer=$(echo "$out"/keyword-pages-*-win64.exe)
zip=$(echo "$out"/keyword-pages-*-win64.zip)
echo "installer: $(stat -c %s "$installer") bytes, zip: $(stat -c %s "$zip") bytes"
exec xvfb-run -a "$root/tests/windows/installed_program_test.sh" "$installer" "$zip"
