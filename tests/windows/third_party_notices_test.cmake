# SPDX-License-Identifier: GPL-3.0-or-later
# The notices that lie beside the Windows program are those of what this build ships: the program's version and
# the licence in its words, each DLL and plugin by name, Qt's version, the compiler runtime's and MinGW-w64's versions as
# the Debian packages that hold their DLLs give them, and Qt's build script and toolchain file as they are now.
# A difference means packaging/windows/THIRD-PARTY-NOTICES.txt is stale: scripts/windows/third_party_notices.py
# writes it again.
# cmake -DNOTICES= -DSOURCE_DIR= -DVERSION= -DQT_VERSION= -DSHIPPED= -DCOMPILER_DLLS= -DLICENCE_LINES=
#   -P third_party_notices_test.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${NOTICES}" notices)
set(failures "")
function(expect what text)
  string(FIND "${notices}" "${text}" found)
  if(found EQUAL -1)
    set(failures "${failures}\n  ${what}: no '${text}'" PARENT_SCOPE)
  endif()
endfunction()

expect("the program's version" "Keyword Pages ${VERSION} for Windows: licence and third-party notices\n")
foreach(line IN LISTS LICENCE_LINES)
  expect("the licence in the program's words" "\n${line}")
endforeach()
foreach(file IN LISTS SHIPPED)
  string(REPLACE "/" "\\" file "${file}")
  expect("a file shipped beside the program" "${file}")
endforeach()
expect("Qt's version" "\n1. Qt ${QT_VERSION}, in ")

# The Debian package that holds each compiler DLL, and its version.
function(debian_version path out)
  execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "No Debian package holds ${path}")
  endif()
  string(REGEX REPLACE ":.*" "" package "${owner}")
  execute_process(COMMAND dpkg-query -W -f=\${Version} "${package}" OUTPUT_VARIABLE version)
  set(${out} "${version}" PARENT_SCOPE)
endfunction()
foreach(dll IN LISTS COMPILER_DLLS)
  debian_version("${dll}" version)
  if(dll MATCHES "winpthread")
    string(REGEX REPLACE "-.*" "" version "${version}")
    expect("MinGW-w64's version" "MinGW-w64 ${version} runtime: libwinpthread-1.dll")
  else()
    string(REGEX REPLACE "[-+].*" "" version "${version}")
    expect("the GCC runtime's version" "GCC ${version} runtime libraries: libstdc++-6.dll, libgcc_s_seh-1.dll")
  endif()
endforeach()

string(REPEAT "=" 78 rule)
foreach(script scripts/windows/build-qt.sh scripts/windows/mingw-w64-x86_64.cmake)
  file(READ "${SOURCE_DIR}/${script}" text)
  expect("${script} as it is now" "${script}, in Keyword Pages' source\n${rule}\n\n${text}")
endforeach()

# The program's own source as the site offers it, and for the code by others in the packages the exact source and
# where it is offered: Debian's lasting archive of each source package at its version.
expect("where the program's source is" "Its source, from which this program is built: keyword-pages-${VERSION}.tar.gz,\n")
string(REGEX MATCHALL "Source: Debian's source package[^\n]*(\n   [^\n]*)*" sources "${notices}")
list(LENGTH sources count)
if(NOT count EQUAL 4)
  set(failures "${failures}\n  four sources of code by others (Qt, GCC, MinGW-w64, NSIS): found ${count}")
endif()
foreach(source IN LISTS sources)
  if(NOT source MATCHES "offered[\n ]+by[\n ]+Debian[\n ]+at[\n ]+https://snapshot\\.debian\\.org/package/[^/ ]+/[0-9][^/ ]*/")
    set(failures "${failures}\n  a source named without where it is offered: ${source}")
  endif()
endforeach()
# Text for Notepad: the build gives it UTF-8's byte-order mark at its start (packaging/CMakeLists.txt), and a mark
# inside, taken from a licence file, would be a stray character there.
string(ASCII 239 187 191 utf8_mark)
string(FIND "${notices}" "${utf8_mark}" found)
if(NOT found EQUAL -1)
  set(failures "${failures}\n  a byte-order mark at byte ${found}")
endif()

if(failures)
  message(FATAL_ERROR "${NOTICES} is stale (scripts/windows/third_party_notices.py writes it again):${failures}")
endif()
message(STATUS "${NOTICES} names what this build ships")
