# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into a temporary folder (without installing it) and checks its control
# fields, that it holds exactly the expected files under /usr, its copyright and changelog, the licence its
# copyright, metainfo and manual page tell, and lintian's view.
# cmake -DCPACK= -DDPKG_DEB= -DLINTIAN= -DCONFIG= -DCPACK_CONFIG= -DOUT_DIR= -DAPP_ID= -DVERSION= -DHOMEPAGE= -P deb_contents_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE "${OUT_DIR}")
set(config_args)
if(CONFIG)
  set(config_args -C "${CONFIG}")
endif()
execute_process(COMMAND "${CPACK}" -G DEB --config "${CPACK_CONFIG}" -B "${OUT_DIR}" ${config_args}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result}):\n${output}")
endif()
file(GLOB debs "${OUT_DIR}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "Expected one .deb in ${OUT_DIR}, found: ${debs}\n${output}")
endif()

function(field name out)
  execute_process(COMMAND "${DPKG_DEB}" --field "${debs}" ${name}
    RESULT_VARIABLE result OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --field ${name} failed")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

field(Package package)
field(Version version)
field(Section section)
field(Maintainer maintainer)
field(Depends depends)
field(Homepage homepage)
message(STATUS "${debs}\nDepends: ${depends}")
if(NOT package STREQUAL "keyword-pages" OR NOT version STREQUAL VERSION OR NOT section STREQUAL "utils"
   OR maintainer STREQUAL "")
  message(FATAL_ERROR "Control fields: Package '${package}', Version '${version}' (expected '${VERSION}'), "
                      "Section '${section}', Maintainer '${maintainer}'")
endif()
if(NOT homepage STREQUAL HOMEPAGE)
  message(FATAL_ERROR "Homepage '${homepage}', expected the promotion site '${HOMEPAGE}'")
endif()
# The Qt libraries the program links, the platform plugin Qt loads at start, the fonts, and xdg-open, which
# opens the keyword list.
foreach(dependency libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation xdg-utils)
  if(NOT depends MATCHES "(^|, )${dependency}( |,|$)")
    message(FATAL_ERROR "Depends lacks ${dependency}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" --contents "${debs}"
  RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb --contents failed")
endif()
# Lines such as "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/keyword-pages"; only regular files.
string(REPLACE "\n" ";" lines "${listing}")
set(files)
foreach(line IN LISTS lines)
  if(line MATCHES "^-.* \\./usr/(.*)$")
    list(APPEND files "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^-.* \\./(.*)$")
    list(APPEND files "/${CMAKE_MATCH_1}")
  endif()
endforeach()
expect_exactly_the_expected_files("The package's files under /usr" "${files}")

# The files Debian's policy asks of every package: the copyright in the machine-readable format, and the
# changelog, compressed.
set(unpacked "${OUT_DIR}/unpacked")
execute_process(COMMAND "${DPKG_DEB}" -x "${debs}" "${unpacked}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed")
endif()
set(doc "${unpacked}/usr/share/doc/keyword-pages")
file(STRINGS "${doc}/copyright" copyright)
list(GET copyright 0 format)
if(NOT format STREQUAL "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
   OR NOT copyright MATCHES "(^|;)Files: \\*;Copyright: [0-9]+ [^;]+;License: [^;]+;")
  message(FATAL_ERROR "The copyright file is not in the machine-readable format:\n${copyright}")
endif()
execute_process(COMMAND gzip -dc "${doc}/changelog.gz" RESULT_VARIABLE result OUTPUT_VARIABLE changelog)
if(NOT result EQUAL 0 OR NOT changelog MATCHES "^keyword-pages \\(${VERSION}\\) unstable; urgency=medium\n")
  message(FATAL_ERROR "changelog.gz does not begin with version ${VERSION}:\n${changelog}")
endif()

# The help that the package installs, as its desktop entry's Help, the manual page and the copyright's Source name
# it; the desktop entry as installed is valid.
set(help /usr/share/doc/keyword-pages/help/search-engine-optimization.html)
if(NOT EXISTS "${unpacked}${help}")
  message(FATAL_ERROR "The package holds no ${help}")
endif()
file(READ "${unpacked}/usr/share/applications/${APP_ID}.desktop" desktop)
if(NOT desktop MATCHES "\n\\[Desktop Action help\\]\nName=Help\nExec=xdg-open \"${help}\"\n")
  message(FATAL_ERROR "The package's desktop entry has no Help that opens ${help}:\n${desktop}")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${unpacked}/usr/share/applications/${APP_ID}.desktop"
  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR report MATCHES "(warning|error):")
  message(FATAL_ERROR "desktop-file-validate on the package's desktop entry:\n${report}")
endif()
expect_manual_names_help("${unpacked}/usr/share/man/man1/keyword-pages.1.gz" "${help}")
list(FIND copyright "Source: ${HOMEPAGE}/downloads/keyword-pages-${VERSION}.tar.gz" found)
if(found EQUAL -1)
  message(FATAL_ERROR "The copyright's Source does not name the source tarball on the site:\n${copyright}")
endif()

# The licence as the package tells it: the program free software under the GPL, version 3 or later, for all of
# its files, the pages a user makes outside it; in the copyright, the metainfo and the manual page alike.
set(pages_line "The pages you make with Keyword Pages are yours: the licence covers the program, not your pages.")
string(JOIN ";" expected_copyright "Comment: ${pages_line}" "Files: *" "License: GPL-3+"
  " version 3 can be found in \"/usr/share/common-licenses/GPL-3\".")
foreach(line IN LISTS expected_copyright)
  list(FIND copyright "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "The copyright file has no line '${line}':\n${copyright}")
  endif()
endforeach()
if(NOT copyright MATCHES "(^|;)Files: \\*;Copyright: [^;]+;License: GPL-3\\+;")
  message(FATAL_ERROR "The copyright file does not give the program's files the GPL-3+:\n${copyright}")
endif()
file(GLOB metainfo_file "${unpacked}/usr/share/metainfo/*.metainfo.xml")
file(READ "${metainfo_file}" metainfo)
if(NOT metainfo MATCHES "<project_license>GPL-3.0-or-later</project_license>")
  message(FATAL_ERROR "The metainfo does not name the GPL-3.0-or-later:\n${metainfo}")
endif()
execute_process(COMMAND gzip -dc "${unpacked}/usr/share/man/man1/keyword-pages.1.gz" RESULT_VARIABLE result
  OUTPUT_VARIABLE manual)
string(REGEX MATCH "\n\\.SH COPYRIGHT\n.*" licence_section "${manual}")
foreach(line "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>."
             "This is free software: you are free to change and redistribute it."
             "There is NO WARRANTY, to the extent permitted by law." "${pages_line}")
  string(FIND "${licence_section}" "\n${line}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "The manual page's COPYRIGHT section lacks the line '${line}':\n${licence_section}")
  endif()
endforeach()

# lintian, Debian's own check of a package, finds no error and no warning.
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is missing (./dev installs it)")
endif()
execute_process(COMMAND "${LINTIAN}" --fail-on error,warning "${debs}" RESULT_VARIABLE result OUTPUT_VARIABLE report
  ERROR_VARIABLE report)
message(STATUS "lintian:\n${report}")
if(NOT result EQUAL 0 OR report MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian reports errors or warnings (${result}):\n${report}")
endif()
