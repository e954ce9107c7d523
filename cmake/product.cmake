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
