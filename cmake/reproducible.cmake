# SPDX-License-Identifier: GPL-3.0-or-later
# Reproducible builds: two builds of one commit, in two folders at two times, give the same bytes (the Debian
# package's test and ./dev windows compare them). Every time that a tool of the build writes is
# SOURCE_DATE_EPOCH: as the environment gives it when configuring, else the date of the source's last commit,
# else, for a source without its history, the release date. No path of the source or build folder stays in
# what is compiled.

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(KWPAGES_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(kwpages_epoch_origin "from the environment")
else()
  set(KWPAGES_SOURCE_DATE_EPOCH "")
  include(${CMAKE_CURRENT_LIST_DIR}/own_checkout.cmake)
  kwpages_own_checkout("${PROJECT_SOURCE_DIR}" kwpages_own_history)
  if(kwpages_own_history)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE KWPAGES_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(kwpages_epoch_origin "the last commit's date")
  endif()
  if(KWPAGES_SOURCE_DATE_EPOCH STREQUAL "")
    execute_process(COMMAND date -u -d "${KWPAGES_RELEASE_DATE}" +%s OUTPUT_VARIABLE KWPAGES_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(kwpages_epoch_origin "the release date, as the source has no history")
  endif()
endif()
if(NOT KWPAGES_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH '${KWPAGES_SOURCE_DATE_EPOCH}' is not a number of seconds")
endif()
message(STATUS "SOURCE_DATE_EPOCH: ${KWPAGES_SOURCE_DATE_EPOCH}, ${kwpages_epoch_origin}")
# In the cache too, where a second build that must give the same bytes finds it.
set(KWPAGES_SOURCE_DATE_EPOCH "${KWPAGES_SOURCE_DATE_EPOCH}" CACHE INTERNAL "The build's SOURCE_DATE_EPOCH")

# For what configuring runs, for the build's own tools (Qt's resource compiler would write the icon's file time
# into the program, the Windows linker the time of linking into each program file), and for CPack
# (packaging/CMakeLists.txt).
set(ENV{SOURCE_DATE_EPOCH} "${KWPAGES_SOURCE_DATE_EPOCH}")
set(kwpages_with_epoch "\"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=${KWPAGES_SOURCE_DATE_EPOCH}")
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "${kwpages_with_epoch}")
if(WIN32)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${kwpages_with_epoch}")
endif()

# The folders' paths out of debug information and __FILE__: the build folder, which may lie inside the source,
# is matched first.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()
