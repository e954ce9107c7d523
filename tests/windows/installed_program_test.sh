#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Windows installer into a fresh Wine prefix and uses the program as a person would:
#  - the installer is a 64-bit program with its version and licence in its properties; it and its uninstaller
#    show the program's icon;
#  - the installer's pages, gone through as a person would, tell the licence in the program's words and ask no
#    one to agree to one, name the install and Start-menu folders, show none of CPack's placeholder texts, show
#    the program's own pictures rather than NSIS's, and end offering to start the program, which then shows its
#    window and prepares C:\ISP\list.txt;
#  - the installed keyword-pages.exe carries the icon, its version and its licence, and is a GUI program;
#  - the program, its DLLs and plugins, its licence (ASCII) and the third-party notices (UTF-8 with its byte-order
#    mark, as Notepad reads them right), and its help are in place with Start-menu entries for the program and the
#    help and an uninstall entry with publisher, version, size and icon;
#  - the program, started from the Start menu, shows its window;
#  - lists saved as UTF-8, UTF-16 LE and ANSI make the same pages, byte for byte, and the closing message;
#  - "write keywords" gives its instruction, then Notepad opens the list;
#  - installing again over the install ("installer /S"), then the uninstaller, whose page says that C:\ISP stays,
#    removes what was installed, files and registry keys, and leaves every byte of C:\ISP as it was;
#  - the zip, unpacked into a folder with a blank in its name, runs from there.
# The pages are read, and their buttons clicked, by WINDOW_TEXTS (tests/windows/window_texts.cpp).
# Usage: installed_program_test.sh INSTALLER ZIP WINDOW_TEXTS   (on a display of its own: tests/support/with_xvfb.sh)
set -u
installer=$(realpath "$1")
zip=$(realpath "$2")
window_texts=$(realpath "$3")
root=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$root/scripts/windows/wine-run
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=tests/support/x11_windows.sh
source "$root/tests/support/x11_windows.sh"
# 64-bit Wine only (wine-run), and the font that stands in for Arial.
require_tools /usr/lib/wine/wine64 /usr/lib/wine/wineserver xdotool xsel unzip iconv x86_64-w64-mingw32-objdump \
  /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf

scratch=$(mktemp -d)
export KWPAGES_WINEPREFIX=$scratch/prefix WINEPREFIX=$scratch/prefix
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# The programs run with a working folder of no importance to them.
cd "$scratch" || exit 1

drive_c=$WINEPREFIX/drive_c
isp=$drive_c/ISP
install_dir="$drive_c/Program Files/Keyword Pages"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Keyword Pages"
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Keyword Pages\Keyword Pages.lnk'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Keyword Pages'
# Where the installer keeps the install folder, under its publisher's key.
vendor_key='HKLM\Software\Keyword Pages'
main_title='for instructions'
box_title='^Keyword Pages$'
version=$(basename "$installer" | sed -n 's/^keyword-pages-\(.*\)-win64\.exe$/\1/p')
# What the program needs beside it, and nothing else: no test DLL, no other platform, no test or benchmark program.
program_files=(LICENSE.txt Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll THIRD-PARTY-NOTICES.txt keyword-pages.exe
  libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll
  help/favicon.ico help/index.html help/screenshot-windows.png help/screenshot.png
  help/search-engine-optimization.html help/style.css)
# The licence in the program's words (cmake/product.cmake), as the installer's first page tells it.
licence_lines=(
  "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>."
  "This is free software: you are free to change and redistribute it."
  "There is NO WARRANTY, to the extent permitted by law."
  "The pages you make with Keyword Pages are yours: the licence covers the program, not your pages."
)

wait_for_wine() { timeout 120 /usr/lib/wine/wineserver -w; }
file_list() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
sorted() { printf '%s\n' "$@" | LC_ALL=C sort; }

program_pid=
window=
start_program() {
  WINEDEBUG=err+all "$wine_run" "$@" >"$scratch/program.log" 2>&1 &
  program_pid=$!
  window=$(wait_for_window "$main_title" 60)
  [ -n "$window" ] && return
  echo "no window after 60 s; wine-run still running: $(kill -0 "$program_pid" 2>/dev/null && echo yes || echo no);" \
    "visible windows: $(visible_windows); what Wine printed:"
  tail -n 20 "$scratch/program.log"
  return 1
}
# Names of the visible windows, for a failure's message.
visible_windows() {
  find_windows --onlyvisible --name . | while read -r id; do
    printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}
# Closes the window with Alt+F4 and waits for what wine-run started to end: the program, or "start", which
# returns at once. Wine sends Alt+F4 to the active window; after Notepad or a message box that may be no
# window at all until a click on the bare form activates it again. On a loaded machine Wine may take a while
# to hand the key over, and a message box still up takes the first Alt+F4 itself: hence the tries.
close_program() {
  if [ -n "$window" ]; then
    for _ in 1 2 3 4 5; do
      xdotool mousemove --window "$window" 600 10 click 1
      timeout 10 xdotool windowfocus --sync "$window" key alt+F4
      wait_until_gone "$main_title" 15 && break
    done
    [ -n "$(find_window "$main_title")" ] &&
      fail "the window did not close on Alt+F4; visible windows: $(visible_windows)"
    local deadline=$((SECONDS + 30))
    while kill -0 "$program_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
    kill -0 "$program_pid" 2>/dev/null && fail "the program did not end when its window closed"
  fi
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  window=
}

# A Windows message box copies its title, text and buttons on Ctrl+C; Wine hands them to the X clipboard.
box_text() {
  xsel --clipboard --clear
  timeout 10 xdotool windowfocus --sync "$1" key ctrl+c
  local text=""
  for _ in $(seq 50); do
    text=$(timeout 5 xsel --clipboard --output 2>/dev/null | tr -d '\r')
    [ -n "$text" ] && break
    sleep 0.2
  done
  printf '%s\n' "$text"
}
# Waits for the message box, checks that it says $1, and closes it with Return.
answer_box() {
  local box text
  box=$(wait_for_window "$box_title" 30)
  if [ -z "$box" ]; then
    fail "no message box saying: $1"
    return
  fi
  text=$(box_text "$box")
  grep -Fxq -- "$1" <<<"$text" || fail "the message box says '$text', not '$1'"
  timeout 10 xdotool windowfocus --sync "$box" key Return
  wait_until_gone "$box_title" 20 || fail "the message box saying '$1' did not close on Return"
}

# A page for keyword $1 (as the page's bytes hold it) with the window's fields as they are at start.
expected_page() {
  printf '<html>\r\n<head>\r\n<title>http://www.kwpages.test</title>\r\n'
  printf '<META name="Description" content="">\r\n<META name="keywords" content="%s">\r\n\r\n' "$1"
  printf '</head>\r\n<BODY>\r\n\r\n<H1>%s</H1\r\n><a href="http://www.kwpages.test">please click here or ' "$1"
  printf 'whatever....</a>\r\n<H1>hi there, welcome to our web site or whatever....</H1>\r\n</body>\r\n</html>\r\n\r\n'
  printf '<a href="http://www.kwpages.test"><img src="http://www.kwpages.test/plimbex.JPG" width="300" height="200" '
  printf 'border="0"></a> \r\n'
}

# --- The installer.
# The program's icon on the installer and the uninstaller: NSIS stores the .ico's images as they are.
hex() { od -An -v -t x1 "$@" | tr -d ' \n'; }
ico=$root/packaging/windows/keyword-pages.ico
first_image=$(hex -j "$(od -An -t u4 -j 18 -N 4 "$ico")" -N "$(od -An -t u4 -j 14 -N 4 "$ico")" "$ico")
has_icon() { head -c 4000000 "$1" | hex | grep -qF "$first_image"; }
has_icon "$installer" || fail "the installer does not show the program's icon"
machine=$(od -An -t x2 -j "$(($(od -An -t u4 -j 60 -N 4 "$installer") + 4))" -N 2 "$installer" | tr -d ' ')
[ "$machine" = 8664 ] || fail "the installer is not an x86-64 program (machine $machine)"
# Its properties, in the version resource NSIS writes into the installer itself.
installer_strings=$(strings -el "$installer" | tr '\n' ' ')
for pair in "ProductName Keyword Pages" "ProductVersion $version" "FileDescription Keyword Pages $version Setup" \
  "Keyword Pages maintainers. ${licence_lines[0]}"; do
  grep -qF "$pair" <<<"$installer_strings" || fail "the installer's properties lack: $pair"
done

# window_texts_of TITLE: the texts of the window's controls, one a line (window_texts.cpp).
window_texts_of() { "$wine_run" "$window_texts" "$1" 2>/dev/null | tr -d '\r'; }
# wait_for_page TITLE HEADING: prints the window's texts once they hold the line HEADING; fails after 60 s.
wait_for_page() {
  local deadline=$((SECONDS + 60)) texts
  while texts=$(window_texts_of "$1"); ! grep -Fxq -- "$2" <<<"$texts"; do
    [ "$SECONDS" -lt "$deadline" ] || { printf '%s\n' "$texts"; return 1; }
    sleep 0.2
  done
  printf '%s\n' "$texts"
}
# The program's pictures on the installer's pages (packaging/icons/render.sh): the welcome and finish pages' is
# mostly the blue of the icon's drawing, the other pages' header mostly white with that blue in the icon. NSIS's own
# have neither colour.
pictures_of() { "$wine_run" "$window_texts" "$1" --pictures 2>/dev/null | tr -d '\r'; }
welcome_picture='^picture [0-9]+x[0-9]+ 2b5797:[6-9][0-9] ffffff:'
header_picture='^picture [0-9]+x[0-9]+ ffffff:[5-9][0-9] 2b5797:'
expect_picture() {
  local pictures
  pictures=$(pictures_of "$1")
  grep -Eq -- "$3" <<<"$pictures" || fail "the page '$2' does not show the program's picture: $(tr '\n' '/' <<<"$pictures")"
}

# go_through TITLE PAGE...: goes through the pages of the wizard TITLE as a person would. Each PAGE is
# "heading|button|picture|words|...": waits for the page with that heading, checks that it shows the picture (a
# pattern for expect_picture, or nothing) and says each of the words (a line of its own, or within a longer text),
# and clicks the button. Then checks that no page it saw shows CPack's own
# texts, a licence to agree to, or NSIS's name.
go_through() {
  local title=$1 page texts seen="" words fields
  shift
  for page in "$@"; do
    IFS='|' read -r -a fields <<<"$page"
    if ! texts=$(wait_for_page "$title" "${fields[0]}"); then
      fail "$title showed no page '${fields[0]}'; it shows: $(tr '\n' '/' <<<"$texts")"
      break
    fi
    seen+="$texts"$'\n'
    [ -n "${fields[2]}" ] && expect_picture "$title" "${fields[0]}" "${fields[2]}"
    for words in "${fields[@]:3}"; do
      grep -qF -- "$words" <<<"$texts" ||
        fail "the page '${fields[0]}' does not say '$words': $(tr '\n' '/' <<<"$texts")"
    done
    "$wine_run" "$window_texts" "$title" --click "${fields[1]}" ||
      fail "the page '${fields[0]}' has no button '${fields[1]}'"
  done
  for words in CPack "No license provided" "License Agreement" "I Agree" "Nullsoft"; do
    grep -qiF -- "$words" <<<"$seen" && fail "a page of $title says '$words'"
  done
}

# A fresh prefix has no .txt association, so that Notepad would not open the list; a real Windows has it.
"$wine_run" reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1 || fail "could not set up the Wine prefix"

# --- The installer's pages, gone through as a person would.
setup_pages=(
  "Welcome to Keyword Pages Setup|Next >|$welcome_picture|${licence_lines[0]}|${licence_lines[1]}|\
${licence_lines[2]}|${licence_lines[3]}|LICENSE.txt in the program's folder holds the licence, and \
THIRD-PARTY-NOTICES.txt names the libraries by others that come with it and where their source is. The help is \
in the folder help, and in the Start menu."
  "Choose Install Location|Next >|$header_picture|C:\\Program Files\\Keyword Pages"
  "Choose Start Menu Folder|Install|$header_picture|Keyword Pages"
  "Completing Keyword Pages Setup|Finish|$welcome_picture|[x] Run Keyword Pages"
)
"$wine_run" "$installer" >"$scratch/installer.log" 2>&1 &
installer_pid=$!
go_through 'Keyword Pages Setup' "${setup_pages[@]}"
# Finish, with "Run Keyword Pages" checked, starts the program: its first start, with the new list.
if window=$(wait_for_window "$main_title" 60); then
  printf 'http://www.kwpages.test\r\n' | cmp -s - "$isp/list.txt" ||
    fail "list.txt of a first start does not hold the promotion URL and CR LF"
  program_pid=$installer_pid
  close_program
else
  fail "Finish on the installer's last page did not start the program; visible windows: $(visible_windows)"
fi
# The installer ends with its last page; one still waiting on a page it was not led through is ended.
deadline=$((SECONDS + 60))
while kill -0 "$installer_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
if kill -0 "$installer_pid" 2>/dev/null; then
  fail "the installer was still running 60 s after its last page; visible windows: $(visible_windows)"
  /usr/lib/wine/wineserver -k
fi
wait "$installer_pid"
status=$?
wait_for_wine
[ "$status" -eq 0 ] || fail "the install exited with $status"
if [ ! -f "$install_dir/keyword-pages.exe" ]; then
  fail "nothing installed in C:\\Program Files\\Keyword Pages; the other checks need it"
  exit "$failures"
fi
[ "$(file_list "$install_dir")" = "$(sorted "${program_files[@]}" Uninstall.exe)" ] ||
  fail "the install folder holds: $(file_list "$install_dir" | tr '\n' ' ')"
has_icon "$install_dir/Uninstall.exe" || fail "the uninstaller does not show the program's icon"
# The licence and the notices as the source holds them, with the line ends of Windows, in the bytes Notepad reads
# right: the licence ASCII, the notices, which are not, UTF-8 with its byte-order mark.
utf8_mark=$'\xef\xbb\xbf'
for text in LICENSE.txt:LICENSE:ascii THIRD-PARTY-NOTICES.txt:packaging/windows/THIRD-PARTY-NOTICES.txt:utf-8; do
  IFS=: read -r name source form <<<"$text"
  installed=$install_dir/$name
  mark=$(head -c 3 "$installed")
  case $form in
    ascii) LC_ALL=C grep -q '[^[:print:][:space:]]' "$installed" && fail "$name is not ASCII"
      [ "$mark" != "$utf8_mark" ] || fail "$name, ASCII, begins with a byte-order mark" ;;
    utf-8) [ "$mark" = "$utf8_mark" ] || fail "$name does not begin with UTF-8's byte-order mark"
      iconv -f UTF-8 -t UTF-8 "$installed" >/dev/null 2>&1 || fail "$name is not UTF-8"
      [ "$(grep -c "$utf8_mark" "$installed")" = 1 ] || fail "$name holds a byte-order mark after its start" ;;
  esac
  tail -c +"$([ "$mark" = "$utf8_mark" ] && echo 4 || echo 1)" "$installed" | tr -d '\r' | cmp -s - "$root/$source" ||
    fail "$name is not $source of the source"
  [ "$(grep -c $'\r$' "$installed")" = "$(wc -l <"$installed")" ] || fail "$name has lines that end without CR LF"
done
# The program file itself: its icon, a GUI program (no console window), its version in its properties.
program=$install_dir/keyword-pages.exe
has_icon "$program" || fail "keyword-pages.exe does not carry the program's icon"
x86_64-w64-mingw32-objdump -p "$program" | grep -q 'Subsystem.*(Windows GUI)' ||
  fail "keyword-pages.exe is not a GUI program: it would open a console window"
for pair in "ProductName Keyword Pages" "ProductVersion $version" "FileVersion $version" \
  "FileDescription Keyword Pages: one HTML page per keyword" "Keyword Pages maintainers. ${licence_lines[0]}"; do
  strings -el "$program" | tr '\n' ' ' | grep -qF "$pair" || fail "keyword-pages.exe has no version entry $pair"
done
grep -aqF 'C:\Program Files\Keyword Pages\keyword-pages.exe' "$start_menu/Keyword Pages.lnk" ||
  fail "no Start-menu entry that starts the installed program"
grep -aqF 'C:\Program Files\Keyword Pages\help\search-engine-optimization.html' "$start_menu/Keyword Pages help.lnk" ||
  fail "no Start-menu entry 'Keyword Pages help' that opens the installed help"
grep -qF '<a href="index.html">Home</a>' "$install_dir/help/search-engine-optimization.html" ||
  fail "the installed help does not lead to its home page beside it"
"$wine_run" reg query "$vendor_key" >/dev/null 2>&1 || fail "the installer wrote no $vendor_key"
entry=$("$wine_run" reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
for value in "DisplayName    REG_SZ    Keyword Pages" "DisplayVersion    REG_SZ    $version" \
  "Publisher    REG_SZ    Keyword Pages" "DisplayIcon    REG_SZ    C:\\Program Files\\Keyword Pages\\keyword-pages.exe" \
  "UninstallString    REG_SZ    \"C:\\Program Files\\Keyword Pages\\Uninstall.exe\""; do
  grep -Fxq -- "    $value" <<<"$entry" || fail "the uninstall entry lacks: $value"
done
# The size Apps & features shows: what the files take, in KiB, within 5 %.
size=$(sed -n 's/^    EstimatedSize    REG_DWORD    //p' <<<"$entry")
files_kib=$(find "$install_dir" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int(bytes / 1024) }')
[ -n "$size" ] && [ $((size * 20)) -ge $((files_kib * 19)) ] && [ $((size * 20)) -le $((files_kib * 21)) ] ||
  fail "the uninstall entry's EstimatedSize is '$size', the files take $files_kib KiB"

# --- From the Start menu.
if start_program start "$shortcut"; then
  close_program
else
  fail "the program started from the Start menu showed no window"
  close_program
fi

# --- Pages from lists in each encoding an editor may save; the window is new for each, as its fields change
# after a run. Keywords as the list holds them, separated by "|"; pages hold ASCII, every other character as a
# decimal character reference, as on Linux.
declare -A in_page=([café]='caf&#233;' [日本]='&#26085;&#26412;')
list_cases=(
  "utf-8:café|utf8 words|日本"
  "utf-16le:café|utf16 words|日本"
  "cp1252:café|ansi words"
)
for case in "${list_cases[@]}"; do
  encoding=${case%%:*}
  IFS='|' read -r -a keywords <<<"${case#*:}"
  text=$(printf '%s\r\n' "${keywords[@]}"; printf x)
  text=${text%x}
  case $encoding in
    utf-8) printf '%s' "$text" ;;
    utf-16le) printf '\xff\xfe'; printf '%s' "$text" | iconv -f UTF-8 -t UTF-16LE ;;
    cp1252) printf '%s' "$text" | iconv -f UTF-8 -t CP1252 ;;
  esac >"$isp/list.txt"
  cp "$isp/list.txt" "$scratch/list.saved"
  rm -f "$isp"/*.html

  if ! start_program 'C:\Program Files\Keyword Pages\keyword-pages.exe'; then
    fail "$encoding: no window"
    close_program
    continue
  fi
  click_make_pages "$window"
  answer_box 'HTML files created in C:\ISP directory.'
  close_program

  pages=()
  for keyword in "${keywords[@]}"; do
    pages+=("$keyword.html")
    expected_page "${in_page[$keyword]-$keyword}" | cmp -s - "$isp/$keyword.html" ||
      fail "$encoding: $keyword.html does not hold the expected page"
  done
  [ "$(file_list "$isp")" = "$(sorted list.txt "${pages[@]}")" ] ||
    fail "$encoding: C:\\ISP holds: $(file_list "$isp" | tr '\n' ' ')"
  cmp -s "$scratch/list.saved" "$isp/list.txt" || fail "$encoding: the run changed list.txt"
done

# --- "write keywords": the instruction, then the list in Notepad.
if start_program 'C:\Program Files\Keyword Pages\keyword-pages.exe'; then
  click_write_keywords "$window"
  answer_box 'Write all your keywords one word or phrase per line'
  notepad=$(wait_for_window 'list\.txt' 30)
  if [ -n "$notepad" ]; then
    timeout 10 xdotool windowfocus --sync "$notepad" key alt+F4
    wait_until_gone 'list\.txt' 20 || fail "Notepad did not close"
  else
    fail "no editor window showing list.txt"
  fi
  close_program
else
  fail "write keywords: no window"
  close_program
fi

# --- Installing over an install (as a newer version would) and uninstalling: what was installed goes, the
# user's pages and list stay byte for byte.
wait_for_wine
isp_sums() { (cd "$isp" 2>/dev/null && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
before=$(isp_sums)
"$wine_run" "$installer" /S
status=$?
wait_for_wine
[ "$status" -eq 0 ] || fail "the silent install over an install exited with $status"
[ "$(file_list "$install_dir")" = "$(sorted "${program_files[@]}" Uninstall.exe)" ] ||
  fail "after installing over an install the folder holds: $(file_list "$install_dir" | tr '\n' ' ')"
# The uninstaller, as a person runs it from Apps & features. It runs on from a copy of itself, so the command
# returns before it is done.
"$wine_run" 'C:\Program Files\Keyword Pages\Uninstall.exe'
status=$?
[ "$status" -eq 0 ] || fail "the uninstaller exited with $status"
go_through 'Keyword Pages Uninstall' \
  "Uninstall Keyword Pages|Uninstall|$header_picture|C:\\ISP, with your keyword list and your pages, stays as it is." \
  "Uninstallation Complete|Close|$header_picture"
wait_for_wine
[ ! -e "$install_dir" ] || fail "the install folder is still there: $(file_list "$install_dir" | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "the Start-menu folder is still there"
"$wine_run" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
"$wine_run" reg query "$vendor_key" >/dev/null 2>&1 && fail "$vendor_key is still there"
[ -n "$before" ] && [ "$before" = "$(isp_sums)" ] || fail "uninstalling changed C:\\ISP"

# --- The zip, wherever it is unpacked.
portable="$scratch/portable copy"
unzip -q "$zip" -d "$portable" || fail "the zip did not unpack"
program=$(find "$portable" -name keyword-pages.exe | head -n 1)
if [ -z "$program" ]; then
  fail "the zip holds no keyword-pages.exe"
else
  [ "$(file_list "$(dirname "$program")")" = "$(sorted "${program_files[@]}")" ] ||
    fail "the zip's program folder holds: $(file_list "$(dirname "$program")" | tr '\n' ' ')"
  start_program "$program" || fail "the program from the zip showed no window"
  close_program
fi

if [ "$failures" -eq 0 ]; then
  echo "installed program: all cases passed in ${SECONDS} s"
else
  echo "installed program: $failures failures in ${SECONDS} s"
fi
exit "$failures"
