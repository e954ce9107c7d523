#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes a picture of the real program's window on a virtual display, with a keyword list and the fields as a
# user would leave them after a run: for the README.
#   scripts/screenshot.sh linux OUT.png     the Linux program of build/ (./dev start builds it)
#   scripts/screenshot.sh windows OUT.png   the Windows program of build-windows/ under Wine (./dev windows)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: scripts/screenshot.sh linux|windows OUT.png}
out=$(realpath -m "${2:?usage: scripts/screenshot.sh linux|windows OUT.png}")

# shellcheck source=dev
source ./dev
install_missing xvfb xauth xdotool x11-apps netpbm

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case "$kind" in
  linux)
    export HOME=$scratch/home
    mkdir -p "$HOME/ISP"
    isp=$HOME/ISP
    program=(env QT_QPA_PLATFORM=xcb ./build/src/keyword-pages)
    ;;
  windows)
    export KWPAGES_WINEPREFIX=$scratch/wine
    isp=$KWPAGES_WINEPREFIX/drive_c/ISP
    program=(scripts/windows/wine-run build-windows/bin/keyword-pages.exe)
    ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac

cat >"$scratch/take.sh" <<TAKE
set -euo pipefail
"\${@}" &
window=\$(timeout 120 xdotool search --sync --onlyvisible --name 'for instructions' | head -n 1)
sleep 2
printf 'garden shears\r\nhedge trimmer\r\nlawn mower\r\n' >"$isp/list.txt"
xdotool windowactivate --sync "\$window" 2>/dev/null || xdotool windowfocus --sync "\$window"
xdotool type --delay 20 'Garden tools'
# Tab to "Make HTML web pages" and press it, then close the closing message.
xdotool key Tab Tab Tab space
box=\$(timeout 30 xdotool search --sync --onlyvisible --name '^Keyword Pages\$' | head -n 1)
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  sleep 1
  xdotool windowactivate --sync "\$box" 2>/dev/null || xdotool windowfocus --sync "\$box" 2>/dev/null || true
  xdotool key Return
  xdotool search --onlyvisible --name '^Keyword Pages\$' >/dev/null || break
done
sleep 2
xwd -silent -id "\$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out"
kill %1 2>/dev/null || true
TAKE
tests/support/with_xvfb.sh --screen 1024x768x24 bash "$scratch/take.sh" "${program[@]}"
[ "$kind" = windows ] && /usr/lib/wine/wineserver -k 2>/dev/null || true
echo "wrote $out"
