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

# No licence page: the GPL asks nobody to accept it in order to receive or run the program (its section 9), and
# a page with "I Agree" would ask for an agreement that does not exist. The welcome page tells the licence in the
# program's words, and where its text lies; CPack's placeholder licence is replaced all the same.
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The welcome page's paragraphs; MUI takes \r\n in a page's text for a line break.
set(kwpages_welcome
  "Setup will install Keyword Pages ${PROJECT_VERSION} on your computer. It costs nothing."
  "${KWPAGES_LICENSE_LINE}\\r\\n${KWPAGES_FREEDOM_LINE}\\r\\n${KWPAGES_WARRANTY_LINE}"
  "${KWPAGES_PAGES_LINE}"
  "LICENSE.txt in the program's folder holds the licence, and THIRD-PARTY-NOTICES.txt names the libraries by \
others that come with it and where their source is. The help is in the folder help, and in the Start menu."
  "$_CLICK")
list(JOIN kwpages_welcome "\\r\\n\\r\\n" kwpages_welcome)
set(kwpages_uninstall "Keyword Pages will be uninstalled from the following folder. C:\\ISP, with your keyword \
list and your pages, stays as it is. $_CLICK")
# NSIS stores each file's time in the installer unless told not to: the installed files take the time of their
# install, and two builds of one commit give the same installer. The installer's own file properties name it,
# and so does the line under its pages (CPACK_NSIS_BRANDING_TEXT would need an option makensis has on Windows
# only).
string(JOIN "\n" CPACK_NSIS_DEFINES
  "SetDateSave off"
  "!define MUI_WELCOMEPAGE_TEXT \"${kwpages_welcome}\""
  "!define MUI_UNCONFIRMPAGE_TEXT_TOP \"${kwpages_uninstall}\""
  "VIProductVersion ${PROJECT_VERSION}.0"
  "VIAddVersionKey /LANG=1033 ProductName \"Keyword Pages\""
  "VIAddVersionKey /LANG=1033 CompanyName \"Keyword Pages\""
  "VIAddVersionKey /LANG=1033 FileDescription \"Keyword Pages ${PROJECT_VERSION} Setup\""
  "VIAddVersionKey /LANG=1033 FileVersion ${PROJECT_VERSION}"
  "VIAddVersionKey /LANG=1033 ProductVersion ${PROJECT_VERSION}"
  "VIAddVersionKey /LANG=1033 LegalCopyright \"${KWPAGES_COPYRIGHT}. ${KWPAGES_LICENSE_LINE}\""
  "BrandingText \"Keyword Pages ${PROJECT_VERSION}\"")

# The finish page offers to start the program, which lies at the top of the install folder.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN keyword-pages.exe)
# Apps & features shows the size the files take (in KiB), which CPack's uninstall entry leaves out.
string(JOIN "\n" CPACK_NSIS_EXTRA_INSTALL_COMMANDS
  "SectionGetSize 0 $0"
  "WriteRegDWORD SHCTX \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\" \
EstimatedSize $0")
# The installer keeps the install folder under Software\<vendor>\<key>; CPack's uninstaller removes the key but
# leaves the vendor's, empty. Both go, the vendor's only when nothing else is in it.
string(JOIN "\n" CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
  "DeleteRegKey SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\""
  "DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")

# The program's icon and pictures made of it (icons/render.sh), where NSIS would show its own.
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/windows/keyword-pages.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_SOURCE_DIR}/windows/keyword-pages.ico)
set(CPACK_NSIS_MUI_HEADERIMAGE ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer-header.bmp)
set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer-welcome.bmp)
set(CPACK_NSIS_MUI_UNWELCOMEFINISHPAGE_BITMAP ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer-welcome.bmp)
set(CPACK_NSIS_INSTALLED_ICON_NAME keyword-pages.exe)
set(CPACK_NSIS_URL_INFO_ABOUT "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")

# The Start-menu entries, as links to paths in the install folder (CPACK_PACKAGE_EXECUTABLES would look in bin/):
# the program, and its help as installed beside it.
set(CPACK_NSIS_MENU_LINKS keyword-pages.exe "Keyword Pages"
  "${KWPAGES_HELP_INSTALL_DIR}/${KWPAGES_HELP_PAGE}" "Keyword Pages help")
