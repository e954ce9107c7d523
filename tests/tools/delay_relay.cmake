# SPDX-License-Identifier: GPL-3.0-or-later
# The relay that puts a delay on a TCP connection (delay_relay.cpp), wanted by the tests and by the bench, which
# is built without them: whichever comes first defines it.
include_guard(GLOBAL)
add_executable(delay_relay ${CMAKE_CURRENT_LIST_DIR}/delay_relay.cpp)
kwpages_warnings(delay_relay)
