# SPDX-License-Identifier: GPL-3.0-or-later
# The product's names and addresses, each written here once (the version is project(VERSION)); the program
# (src/page_generation/product_config.h.in), the desktop entry and metainfo, CPack and the web site take them
# from here.

# The host of the web site that the window sends users to and that every page's banner links to. Fixed in each
# build: a build for the host where the site is published carries that host everywhere. The default is a
# reserved test domain, which nobody can register, so that no stranger's site is ever advertised on users' pages;
# it is short enough that the promotion URL fits its label in the window, as a longer host may not.
set(KWPAGES_DEFAULT_PROMOTION_HOST www.kwpages.test)
set(KWPAGES_PROMOTION_HOST ${KWPAGES_DEFAULT_PROMOTION_HOST} CACHE STRING
  "Host name of the web site that the program names and every page's banner links to")
# It stands in C++ and HTML text and in the window's caption: a plain host name only.
if(NOT KWPAGES_PROMOTION_HOST MATCHES "^[A-Za-z0-9]([-A-Za-z0-9]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([-A-Za-z0-9]*[A-Za-z0-9])?)+$")
  message(FATAL_ERROR "KWPAGES_PROMOTION_HOST '${KWPAGES_PROMOTION_HOST}' is not a host name such as www.example.org")
endif()
set(KWPAGES_PROMOTION_URL http://${KWPAGES_PROMOTION_HOST})
string(REGEX REPLACE "^www\\." "" kwpages_mail_domain ${KWPAGES_PROMOTION_HOST})
set(KWPAGES_CONTACT "Keyword Pages maintainers <maintainers@${kwpages_mail_domain}>")

# Reverse-DNS id: the name of the desktop entry, the metainfo and the icon, and the desktop file name the
# window tells the desktop.
set(KWPAGES_APP_ID test.kwpages.KeywordPages)

# The day the version of project(VERSION) was released, for the metainfo.
set(KWPAGES_RELEASE_DATE 2026-12-14)
string(SUBSTRING "${KWPAGES_RELEASE_DATE}" 0 4 KWPAGES_RELEASE_YEAR)

# The licence: the program is free software, the pages a user makes with it are the user's. Wherever it is told
# in a few lines (the manual page, the Windows installer and program file, the notices beside the Windows program)
# it is told in these words: GNU's, which GNU programs' --version uses.
set(KWPAGES_LICENSE_SPDX GPL-3.0-or-later)
set(KWPAGES_COPYRIGHT "Copyright (C) ${KWPAGES_RELEASE_YEAR} Keyword Pages maintainers")
set(KWPAGES_LICENSE_LINE "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.")
set(KWPAGES_FREEDOM_LINE "This is free software: you are free to change and redistribute it.")
set(KWPAGES_WARRANTY_LINE "There is NO WARRANTY, to the extent permitted by law.")
set(KWPAGES_PAGES_LINE
  "The pages you make with Keyword Pages are yours: the licence covers the program, not your pages.")

# The help pages of the web site are installed with the program, so that a user can read them whatever host the
# build names: on Windows in the folder help beside the program, elsewhere with the package's documents. The
# program names the page from where it finds itself.
include(GNUInstallDirs)
set(KWPAGES_HELP_PAGE search-engine-optimization.html)
if(WIN32)
  set(KWPAGES_HELP_INSTALL_DIR help)
  set(KWPAGES_HELP_FROM_PROGRAM help)
else()
  set(KWPAGES_HELP_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/keyword-pages/help)
  file(RELATIVE_PATH KWPAGES_HELP_FROM_PROGRAM /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${KWPAGES_HELP_INSTALL_DIR})
endif()
# The source of a release, which the site offers beside the programs (packaging/source_tarball.cmake).
set(KWPAGES_SOURCE_TARBALL keyword-pages-${PROJECT_VERSION}.tar.gz)
