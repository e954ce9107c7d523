# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the source tarball of a release, keyword-pages-<version>.tar.gz, which the site offers beside the programs
# built from it. The same source gives the same bytes wherever and whenever it is made: its files in the order of
# their names, each with the time SOURCE_DATE_EPOCH, owner and group 0, and modes that say only whether a file
# runs; gzip stores no name and no time. The files are those git knows of in a checkout (as they are on the disk),
# else every file but version control's and build folders' (those with a CMakeCache.txt), as in an unpacked
# tarball, which thereby makes the same tarball again.
# cmake -DSOURCE_DIR= -DOUTPUT= -DPREFIX= -DEPOCH= -P source_tarball.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/own_checkout.cmake)
kwpages_own_checkout("${SOURCE_DIR}" from_git)

set(list_file "${OUTPUT}.files")
# Every file but those of version control and of build folders; in a checkout, only those git knows of.
execute_process(
  COMMAND sh -c [[find . -mindepth 1 \( -name .git -o -name .cache -o -exec test -e '{}/CMakeCache.txt' ';' \) -prune \
    -o \( -type f -o -type l \) -print | sed 's|^\./||' | LC_ALL=C sort]]
  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_FILE "${list_file}.all" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not list the files of ${SOURCE_DIR}")
endif()
if(from_git)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" -c core.quotePath=false ls-files
    COMMAND env LC_ALL=C sort OUTPUT_FILE "${list_file}.git" RESULT_VARIABLE result)
  execute_process(COMMAND env LC_ALL=C comm -12 "${list_file}.all" "${list_file}.git" OUTPUT_FILE "${list_file}"
    RESULT_VARIABLE result)
else()
  file(RENAME "${list_file}.all" "${list_file}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not list the files of ${SOURCE_DIR}")
endif()
file(REMOVE "${list_file}.all" "${list_file}.git")

execute_process(
  COMMAND tar -C "${SOURCE_DIR}" --create --format=gnu --no-recursion --verbatim-files-from --files-from=${list_file}
    --transform=s|^|${PREFIX}/|S --mtime=@${EPOCH} --owner=0 --group=0 --numeric-owner --mode=u+rw,go=u-w,a-s
  COMMAND gzip -9 -n
  OUTPUT_FILE "${OUTPUT}.partial" RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  message(FATAL_ERROR "tar or gzip failed: ${results}")
endif()
file(RENAME "${OUTPUT}.partial" "${OUTPUT}")
file(REMOVE "${list_file}")
file(SIZE "${OUTPUT}" bytes)
message(STATUS "Source tarball ${OUTPUT}: ${bytes} bytes")
