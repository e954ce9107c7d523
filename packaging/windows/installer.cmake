# SPDX-License-Identifier: GPL-3.0-or-later
# Windows packages, from the same install rules as the program's folder (runtime.cmake): an NSIS installer
# and a zip that runs from wherever it is unpacked. cpack -G "NSIS;ZIP" in the build folder makes both.

set(CPACK_GENERATOR NSIS ZIP)
# Values reach CPack as written: the makensis argument below holds a backslash.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME keyword-pages-${PROJECT_VERSION}-win64)

set(CPACK_PACKAGE_INSTALL_DIRECTORY "Keyword Pages")
# Without the version, so that a newer installer finds and replaces an older install.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Keyword Pages")
set(CPACK_NSIS_PACKAGE_NAME "Keyword Pages")
set(CPACK_NSIS_DISPLAY_NAME "Keyword Pages")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# NSIS builds a 32-bit installer unless told otherwise, and a 64-bit program belongs in the 64-bit
# Program Files and registry; -X runs the command before the script, so that every part of it is built
# for that target. CPack splits the makensis command line at blanks unless escaped (on a Linux host).
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS [[-XTarget\ amd64-unicode]])

# NSIS stores each file's time in the installer unless told not to: the installed files take the time of their
# install, and two builds of one commit give the same installer.
set(CPACK_NSIS_DEFINES "SetDateSave off")

set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/windows/keyword-pages.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_SOURCE_DIR}/windows/keyword-pages.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME keyword-pages.exe)
set(CPACK_NSIS_URL_INFO_ABOUT "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")

# The Start-menu entry, as a link to a path in the install folder: CPACK_PACKAGE_EXECUTABLES would look in bin/.
set(CPACK_NSIS_MENU_LINKS keyword-pages.exe "Keyword Pages")
