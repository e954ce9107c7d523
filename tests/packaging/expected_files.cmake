# SPDX-License-Identifier: GPL-3.0-or-later
# The files an install puts under its prefix, relative to it, sorted, and what the installed files say of each
# other; shared by the install tree and Debian package tests. Needs APP_ID.
set(expected_files
  bin/keyword-pages
  share/applications/${APP_ID}.desktop
  share/doc/keyword-pages/changelog.gz
  share/doc/keyword-pages/copyright
  share/doc/keyword-pages/help/favicon.ico
  share/doc/keyword-pages/help/index.html
  share/doc/keyword-pages/help/screenshot-windows.png
  share/doc/keyword-pages/help/screenshot.png
  share/doc/keyword-pages/help/search-engine-optimization.html
  share/doc/keyword-pages/help/style.css
  share/icons/hicolor/256x256/apps/${APP_ID}.png
  share/icons/hicolor/48x48/apps/${APP_ID}.png
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/man/man1/keyword-pages.1.gz
  share/metainfo/${APP_ID}.metainfo.xml
)

# Fails with a list of what is missing and what is extra when `actual` (relative paths) differs from
# expected_files.
function(expect_exactly_the_expected_files what actual)
  list(SORT actual)
  set(missing ${expected_files})
  set(extra ${actual})
  if(actual)
    list(REMOVE_ITEM missing ${actual})
  endif()
  list(REMOVE_ITEM extra ${expected_files})
  if(missing OR extra)
    list(JOIN missing "\n  " missing_text)
    list(JOIN extra "\n  " extra_text)
    message(FATAL_ERROR "${what} differs from the expected files.\nMissing:\n  ${missing_text}\nExtra:\n  ${extra_text}")
  endif()
endfunction()

# Fails unless the compressed manual page `manual_gz` names the help page `help` as the place to read it.
function(expect_manual_names_help manual_gz help)
  execute_process(COMMAND gzip -dc "${manual_gz}" OUTPUT_VARIABLE manual RESULT_VARIABLE result)
  string(FIND "${manual}" "\n.IR \"${help}\" ,\n" found)
  if(NOT result EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "The manual page ${manual_gz} does not name the help ${help}:\n${manual}")
  endif()
endfunction()
