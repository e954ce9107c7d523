# SPDX-License-Identifier: GPL-3.0-or-later
# kwpages_own_checkout(SOURCE OUT): OUT is TRUE when SOURCE is the top of a git checkout of its own, whose history
# and file list are the source's; a source unpacked inside some other repository has neither. Sets GIT_EXECUTABLE.
function(kwpages_own_checkout source out)
  set(${out} FALSE PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT GIT_FOUND)
    return()
  endif()
  set(GIT_EXECUTABLE "${GIT_EXECUTABLE}" PARENT_SCOPE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${source}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result ERROR_QUIET)
  if(result EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${source}" source)
    if(top STREQUAL source)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()
