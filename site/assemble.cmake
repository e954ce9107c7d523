# SPDX-License-Identifier: GPL-3.0-or-later
# Assembles the web site into OUT_DIR, which is then ready to be copied to the web host as it is: the pages filled
# in with the promotion host and the version, the pictures, the screenshots from docs/, and the downloads that
# exist, each with its size and SHA-256 sum. A download that does not exist is shown as not available.
# With -DINSTALLED=ON it assembles the copy of the help that is installed with the program instead: the same pages
# and pictures, whose downloads table sends the reader to the site.
# cmake -DSOURCE_DIR= -DDOCS_DIR= -DOUT_DIR= -DHOST= -DVERSION= -DINSTALLER= -DZIP= -DDEB_FOLDER= -DSOURCE_TARBALL=
#   [-DINSTALLED=ON] -P assemble.cmake
cmake_minimum_required(VERSION 3.25)

foreach(folder SOURCE_DIR DOCS_DIR OUT_DIR)
  get_filename_component(${folder} "${${folder}}" ABSOLUTE)
endforeach()
set(URL http://${HOST})
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
file(COPY "${SOURCE_DIR}/style.css" "${SOURCE_DIR}/favicon.ico" DESTINATION "${OUT_DIR}")
# The banner is the site's alone: every page's banner loads it from there.
if(NOT INSTALLED)
  file(COPY "${SOURCE_DIR}/plimbex.JPG" DESTINATION "${OUT_DIR}")
endif()
# The program's metainfo names screenshot.png.
file(COPY_FILE "${DOCS_DIR}/window-linux.png" "${OUT_DIR}/screenshot.png")
file(COPY_FILE "${DOCS_DIR}/window-windows.png" "${OUT_DIR}/screenshot-windows.png")

# 8712345 -> "8,712,345"
function(with_thousands number out)
  set(text "${number}")
  while(text MATCHES "^([0-9]+)([0-9][0-9][0-9])(.*)$")
    set(text "${CMAKE_MATCH_1},${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# 8712345 -> "8.7 MB (8,712,345 bytes)"; 3 -> "3 bytes"
function(readable_size bytes out)
  with_thousands(${bytes} exact)
  if(bytes LESS 1000)
    set(${out} "${exact} bytes" PARENT_SCOPE)
    return()
  endif()
  if(bytes LESS 1000000)
    set(unit kB)
    math(EXPR tenths "(${bytes} + 50) / 100")
  else()
    set(unit MB)
    math(EXPR tenths "(${bytes} + 50000) / 100000")
  endif()
  math(EXPR whole "${tenths} / 10")
  math(EXPR tenth "${tenths} % 10")
  set(${out} "${whole}.${tenth} ${unit} (${exact} bytes)" PARENT_SCOPE)
endfunction()

# A row of the downloads table: the file copied into downloads/ with its size and sum, or "not available".
set(DOWNLOAD_ROWS "")
function(add_download what path name)
  set(indent "      ")
  if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
    file(COPY_FILE "${path}" "${OUT_DIR}/downloads/${name}")
    file(SIZE "${path}" bytes)
    readable_size(${bytes} size)
    file(SHA256 "${path}" sum)
    string(JOIN "\n" row
      "${indent}<tr>"
      "${indent}  <td>${what}</td>"
      "${indent}  <td><a href=\"downloads/${name}\">${name}</a></td>"
      "${indent}  <td>${size}</td>"
      "${indent}  <td><code class=\"sum\">${sum}</code></td>"
      "${indent}</tr>")
    message(STATUS "Download ${name}: ${size}, SHA-256 ${sum}")
  else()
    string(JOIN "\n" row
      "${indent}<tr class=\"missing\">"
      "${indent}  <td>${what}</td>"
      "${indent}  <td>${name}</td>"
      "${indent}  <td colspan=\"2\">not available yet</td>"
      "${indent}</tr>")
    message(STATUS "Download ${name}: not available")
  endif()
  if(DOWNLOAD_ROWS)
    set(row "${DOWNLOAD_ROWS}\n${row}")
  endif()
  set(DOWNLOAD_ROWS "${row}" PARENT_SCOPE)
endfunction()

if(INSTALLED)
  string(JOIN "\n" DOWNLOAD_ROWS
    "      <tr>"
    "        <td colspan=\"4\">On the program's site: <a href=\"${URL}/index.html#downloads\">${URL}/</a></td>"
    "      </tr>")
  set(DEB_NAME keyword-pages_${VERSION}_amd64.deb)
  set(SOURCE_NAME keyword-pages-${VERSION}.tar.gz)
else()
  file(MAKE_DIRECTORY "${OUT_DIR}/downloads")
  get_filename_component(installer_name "${INSTALLER}" NAME)
  get_filename_component(zip_name "${ZIP}" NAME)
  add_download("Windows installer" "${INSTALLER}" "${installer_name}")
  add_download("Windows, portable zip" "${ZIP}" "${zip_name}")
  # The package's name holds its architecture, which the build chose.
  file(GLOB debs LIST_DIRECTORIES false "${DEB_FOLDER}/keyword-pages_${VERSION}_*.deb")
  list(SORT debs)
  set(DEB_NAME keyword-pages_${VERSION}_amd64.deb)
  set(deb "")
  if(debs)
    list(GET debs 0 deb)
    get_filename_component(DEB_NAME "${deb}" NAME)
  endif()
  add_download("Debian 12 package" "${deb}" "${DEB_NAME}")
  # The source of this version, from which the programs above are built (GPL version 3, section 6).
  if(NOT SOURCE_TARBALL)
    set(SOURCE_TARBALL keyword-pages-${VERSION}.tar.gz)
  endif()
  get_filename_component(source_name "${SOURCE_TARBALL}" NAME)
  add_download("Source code" "${SOURCE_TARBALL}" "${source_name}")
  set(SOURCE_NAME "${source_name}")
endif()

file(GLOB pages RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.html.in")
foreach(page IN LISTS pages)
  string(REGEX REPLACE "\\.in$" "" name "${page}")
  configure_file("${SOURCE_DIR}/${page}" "${OUT_DIR}/${name}" @ONLY)
endforeach()
if(INSTALLED)
  message(STATUS "The help for ${URL}, as installed with the program, assembled in ${OUT_DIR}")
else()
  message(STATUS "Web site for ${URL} assembled in ${OUT_DIR}")
endif()
