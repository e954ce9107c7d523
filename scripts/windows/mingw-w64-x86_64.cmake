# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for Windows x86-64 on Debian with mingw-w64 GCC, posix thread model (std::thread needs it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KWPAGES_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KWPAGES_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KWPAGES_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KWPAGES_MINGW_TRIPLE}-windres)
set(CMAKE_AR /usr/bin/${KWPAGES_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${KWPAGES_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries, headers and CMake packages from the mingw sysroot and the prefixes given on the command line
# (Qt for Windows, GoogleTest for Windows); programs, such as Qt's moc, from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KWPAGES_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
