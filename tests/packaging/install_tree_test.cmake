# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build folder into a fresh temporary prefix and checks the tree: exactly the expected files,
# an executable program, and a desktop entry, metainfo and icons that name each other correctly.
# cmake -DBUILD_DIR= -DCONFIG= -DPREFIX= -DAPP_ID= -DVERSION= -DHOMEPAGE= -P install_tree_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE "${PREFIX}")
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_args}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" LIST_DIRECTORIES false "${PREFIX}/*")
expect_exactly_the_expected_files("The installed tree in ${PREFIX}" "${installed}")

execute_process(COMMAND test -x "${PREFIX}/bin/keyword-pages" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bin/keyword-pages is not executable")
endif()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: '${actual}', expected '${expected}'")
  endif()
endfunction()

# The desktop entry starts the installed program and names the installed icon.
set(desktop "${PREFIX}/share/applications/${APP_ID}.desktop")
# The entry's own keys come before its actions' groups.
file(STRINGS "${desktop}" exec REGEX "^Exec=")
list(GET exec 0 exec)
file(STRINGS "${desktop}" icon REGEX "^Icon=")
expect_equal("Exec of the desktop entry" "${exec}" "Exec=keyword-pages")
expect_equal("Icon of the desktop entry" "${icon}" "Icon=${APP_ID}")

# The desktop entry's Help opens the help installed under this prefix, which names the help's other page, and the
# program's --help and the manual page name that page.
set(help "${PREFIX}/share/doc/keyword-pages/help/search-engine-optimization.html")
file(READ "${desktop}" desktop_text)
string(REGEX MATCH "\nActions=([^\n]*)\n" _ "${desktop_text}")
expect_equal("Actions of the desktop entry" "${CMAKE_MATCH_1}" "help;")
string(REGEX MATCH "\n\\[Desktop Action help\\]\nName=([^\n]*)\nExec=([^\n]*)\n" _ "${desktop_text}")
expect_equal("Name of the desktop entry's help action" "${CMAKE_MATCH_1}" "Help")
expect_equal("Exec of the desktop entry's help action" "${CMAKE_MATCH_2}" "xdg-open \"${help}\"")
file(READ "${help}" help_page)
if(NOT help_page MATCHES "<a href=\"index.html\">Home</a>" OR NOT EXISTS "${PREFIX}/share/doc/keyword-pages/help/index.html")
  message(FATAL_ERROR "The installed help ${help} does not lead to its home page beside it")
endif()
execute_process(COMMAND "${PREFIX}/bin/keyword-pages" --help OUTPUT_VARIABLE usage RESULT_VARIABLE result)
string(FIND "${usage}" "\nThe help, on this computer: ${help}\n" found)
if(NOT result EQUAL 0 OR found EQUAL -1)
  message(FATAL_ERROR "The installed program's --help does not name ${help} (${result}):\n${usage}")
endif()
expect_manual_names_help("${PREFIX}/share/man/man1/keyword-pages.1.gz" "${help}")

# The metainfo has the application's id, launches that desktop entry, and its newest release is this version.
file(READ "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
string(REGEX MATCH "<id>([^<]*)</id>" _ "${metainfo}")
expect_equal("Metainfo id" "${CMAKE_MATCH_1}" "${APP_ID}")
string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]*)</launchable>" _ "${metainfo}")
expect_equal("Metainfo launchable" "${CMAKE_MATCH_1}" "${APP_ID}.desktop")
string(REGEX MATCH "<binary>([^<]*)</binary>" _ "${metainfo}")
expect_equal("Metainfo binary" "${CMAKE_MATCH_1}" "keyword-pages")
string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${metainfo}")
expect_equal("Newest release in the metainfo (add a <release> on a version change)" "${CMAKE_MATCH_1}" "${VERSION}")
# The home page and the screenshot are on the promotion site this build names.
string(REGEX MATCH "<url type=\"homepage\">([^<]*)</url>" _ "${metainfo}")
expect_equal("Metainfo homepage" "${CMAKE_MATCH_1}" "${HOMEPAGE}")
string(REGEX MATCH "<image>([^<]*)</image>" _ "${metainfo}")
expect_equal("Metainfo screenshot" "${CMAKE_MATCH_1}" "${HOMEPAGE}/screenshot.png")

# Each PNG icon has the size of the folder it is in (width and height from the PNG header).
foreach(size 48 256)
  set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
  file(READ "${png}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  expect_equal("PNG signature of ${png}" "${signature}" "89504e470d0a1a0a")
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  expect_equal("Size of ${png}" "${width}x${height}" "${size}x${size}")
endforeach()

message(STATUS "Installed tree in ${PREFIX} holds the expected files")
