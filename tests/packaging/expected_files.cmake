# SPDX-License-Identifier: GPL-3.0-or-later
# The files an install puts under its prefix, relative to it, sorted; shared by the install tree and
# Debian package tests. Needs APP_ID.
set(expected_files
  bin/keyword-pages
  share/applications/${APP_ID}.desktop
  share/doc/keyword-pages/changelog.gz
  share/doc/keyword-pages/copyright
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
