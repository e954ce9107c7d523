#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A build configured for another promotion host carries that host everywhere: the window's caption, the list
# that the first start prepares, a page's title, link and banner (byte for byte), the metainfo, the Debian
# package's homepage and contact, and the assembled site; and the default host nowhere. It configures and builds
# only the program and the site, in BUILD_DIR.
# Usage: other_host_test.sh CMAKE SOURCE_DIR BUILD_DIR HOST DEFAULT_HOST   (run on an X display: tests/support/with_xvfb.sh)
set -u
cmake=$1 source_dir=$2 build=$3 host=$4 default_host=$5
here=$(dirname "$0")
# shellcheck source=tests/site/program_pages.sh
source "$here/program_pages.sh"

# No build type: the quickest build, since only the texts are looked at.
started=$SECONDS
if ! "$cmake" -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DKWPAGES_BUILD_TESTS=OFF \
  -DKWPAGES_PROMOTION_HOST="$host" >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  echo "FAIL: configuring for $host"
  exit 1
fi
if ! "$cmake" --build "$build" --target keyword-pages site >"$scratch/build.log" 2>&1; then
  tail -n 50 "$scratch/build.log"
  echo "FAIL: building for $host"
  exit 1
fi
echo "configured and built for $host in $((SECONDS - started)) s"

url=http://$host
expected_caption="$host for instructions - click on 'Search Engine Optimization' AND WARNINGS!"
if write_pages "$build/src/keyword-pages" "$scratch/home" $'garden shears\r\n'; then
  [ "$caption" = "$expected_caption" ] || fail "caption: $caption"
  printf '%s\r\n' "$url" | cmp -s - <(base64 -d <<<"$first_list") ||
    fail "the first list holds: $(base64 -d <<<"$first_list" | od -c | head -3)"
  # The run's title was empty, so the page carries the promotion URL as its title, and the link field starts as
  # the promotion host.
  {
    printf '<html>\r\n<head>\r\n<title>%s</title>\r\n' "$url"
    printf '<META name="Description" content="">\r\n<META name="keywords" content="garden shears">\r\n\r\n'
    printf '</head>\r\n<BODY>\r\n\r\n<H1>garden shears</H1\r\n><a href="%s">please click here or ' "$url"
    printf 'whatever....</a>\r\n<H1>hi there, welcome to our web site or whatever....</H1>\r\n</body>\r\n</html>\r\n\r\n'
    printf '<a href="%s"><img src="%s/plimbex.JPG" width="300" height="200" border="0"></a> \r\n' "$url" "$url"
  } >"$scratch/expected.html"
  cmp "$scratch/expected.html" "$scratch/home/ISP/garden shears.html" ||
    fail "the page differs from the expected one: $(diff <(cat -A "$scratch/expected.html") <(cat -A "$scratch/home/ISP/garden shears.html"))"
fi

# The packages' and the site's addresses.
metainfo=$(cat "$build"/packaging/linux/*.metainfo.xml)
grep -qF "<url type=\"homepage\">$url</url>" <<<"$metainfo" || fail "the metainfo's homepage is not $url"
grep -qF "<image>$url/screenshot.png</image>" <<<"$metainfo" || fail "the metainfo's screenshot is not on $url"
grep -qF "set(CPACK_PACKAGE_HOMEPAGE_URL \"$url\")" "$build/CPackConfig.cmake" || fail "CPack's homepage is not $url"
grep -qF "set(CPACK_PACKAGE_CONTACT \"Keyword Pages maintainers <maintainers@${host#www.}>\")" \
  "$build/CPackConfig.cmake" || fail "CPack's contact is not at ${host#www.}"
grep -qF "<link rel=\"canonical\" href=\"$url/\">" "$build/site/index.html" || fail "the site's home page is not at $url"
grep -qF "&lt;img src=\"$url/plimbex.JPG\"" "$build/site/search-engine-optimization.html" ||
  fail "the help does not show the banner of $url"

# Nothing that the build made names the default host.
if found=$(grep -rlF "$default_host" "$build/site" "$build/packaging" "$build/CPackConfig.cmake" \
  "$build/src/generated" "$scratch/home/ISP"); then
  fail "the default host is still in: $found"
fi

[ "$failures" -eq 0 ] && echo "build for $host: all checks passed"
exit "$failures"
