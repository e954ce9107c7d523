#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The site's downloads as the assembly finds them: a built file is copied into downloads/ and listed with a link,
its size and its SHA-256 sum; a file that is not built is listed as not available, with no link. Also: the host
and the version filled into every page, and nothing left unfilled.

usage: downloads_test.py CMAKE SOURCE_DIR
"""

import hashlib
import html.parser
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CMAKE = SOURCE_DIR = None
HOST = "www.downloads.test"
VERSION = "1.2.3"
INSTALLER = f"keyword-pages-{VERSION}-win64.exe"
ZIP = f"keyword-pages-{VERSION}-win64.zip"
DEB = f"keyword-pages_{VERSION}_amd64.deb"
SOURCE = f"keyword-pages-{VERSION}.tar.gz"
NOT_AVAILABLE = "not available yet"
# SHA-256 of "abc" and of nothing, from FIPS 180-2 and its examples.
ABC_SUM = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
EMPTY_SUM = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"


class DownloadRows(html.parser.HTMLParser):
    """The rows of the downloads table: each a list of cells, a cell as (text, link or None)."""

    def __init__(self):
        super().__init__()
        self.rows, self.in_body, self.cell, self.link = [], False, None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tbody":
            self.in_body = True
        elif self.in_body and tag == "tr":
            self.rows.append([])
        elif self.in_body and tag == "td":
            self.cell, self.link = "", None
        elif self.cell is not None and tag == "a":
            self.link = dict(attrs)["href"]

    def handle_endtag(self, tag):
        if tag == "tbody":
            self.in_body = False
        elif tag == "td" and self.cell is not None:
            self.rows[-1].append((self.cell.strip(), self.link))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def assemble(folder, files, installed=False):
    """Assembles the site from a build whose downloads are `files` (name: bytes), or with `installed` the help
    installed with the program; returns the site's folder."""
    windows, release, build = folder / "build-windows", folder / "build-release", folder / "build"
    windows.mkdir()
    release.mkdir()
    build.mkdir()
    for name, content in files.items():
        folder_of = {".deb": release, ".gz": build}.get(Path(name).suffix, windows)
        folder_of.joinpath(name).write_bytes(content)
    site = folder / "site"
    subprocess.run(
        [
            CMAKE,
            f"-DSOURCE_DIR={SOURCE_DIR}/site",
            f"-DDOCS_DIR={SOURCE_DIR}/docs",
            f"-DOUT_DIR={site}",
            f"-DHOST={HOST}",
            f"-DVERSION={VERSION}",
            f"-DINSTALLER={windows / INSTALLER}",
            f"-DZIP={windows / ZIP}",
            f"-DDEB_FOLDER={release}",
            f"-DSOURCE_TARBALL={build / SOURCE}",
            f"-DINSTALLED={'ON' if installed else 'OFF'}",
            "-P",
            f"{SOURCE_DIR}/site/assemble.cmake",
        ],
        check=True,
        capture_output=True,
    )
    return site


def available(what, name, size, checksum):
    return [(what, None), (name, f"downloads/{name}"), (size, None), (checksum, None)]


def missing(what, name):
    return [(what, None), (name, None), (NOT_AVAILABLE, None)]


MILLION_AND_MORE = b"k" * 1_234_567

CASES = {
    "nothing built": (
        {},
        [
            missing("Windows installer", INSTALLER),
            missing("Windows, portable zip", ZIP),
            missing("Debian 12 package", DEB),
            missing("Source code", SOURCE),
        ],
    ),
    "everything built": (
        # A package of another version beside this one's is not offered.
        {INSTALLER: b"abc", ZIP: MILLION_AND_MORE, DEB: b"", "keyword-pages_9.9.9_amd64.deb": b"old", SOURCE: b"abc"},
        [
            available("Windows installer", INSTALLER, "3 bytes", ABC_SUM),
            available(
                "Windows, portable zip",
                ZIP,
                "1.2 MB (1,234,567 bytes)",
                hashlib.sha256(MILLION_AND_MORE).hexdigest(),
            ),
            available("Debian 12 package", DEB, "0 bytes", EMPTY_SUM),
            available("Source code", SOURCE, "3 bytes", ABC_SUM),
        ],
    ),
    "only a package for another architecture": (
        {f"keyword-pages_{VERSION}_arm64.deb": b"x" * 12_345},
        [
            missing("Windows installer", INSTALLER),
            missing("Windows, portable zip", ZIP),
            available(
                "Debian 12 package",
                f"keyword-pages_{VERSION}_arm64.deb",
                "12.3 kB (12,345 bytes)",
                hashlib.sha256(b"x" * 12_345).hexdigest(),
            ),
            missing("Source code", SOURCE),
        ],
    ),
}


class Downloads(unittest.TestCase):
    def test_rows_links_and_copies(self):
        for case, (files, expected_rows) in CASES.items():
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                site = assemble(Path(folder), files)
                home = (site / "index.html").read_text(encoding="utf-8")
                parser = DownloadRows()
                parser.feed(home)
                self.assertEqual(parser.rows, expected_rows)
                offered = {row[1][0] for row in expected_rows if row[1][1]}
                copied = {path.name: path.read_bytes() for path in (site / "downloads").iterdir()}
                self.assertEqual(copied, {name: files[name] for name in offered})
                deb_name = expected_rows[2][1][0]
                self.assertIn(f"sudo apt-get install ./{deb_name}", home)

    def test_every_page_is_filled_in(self):
        with tempfile.TemporaryDirectory() as folder:
            site = assemble(Path(folder), {})
            pages = sorted(site.glob("*.html"))
            self.assertEqual([page.name for page in pages], ["index.html", "search-engine-optimization.html"])
            for page in pages:
                text = page.read_text(encoding="utf-8")
                self.assertIn(f'<link rel="canonical" href="http://{HOST}/', text, page.name)
                self.assertIn(f"Keyword Pages {VERSION}", text, page.name)
                self.assertIsNone(re.search(r"@[A-Z_]+@", text), page.name)
            self.assertEqual(
                sorted(path.name for path in site.iterdir()),
                sorted(
                    [
                        "downloads",
                        "favicon.ico",
                        "index.html",
                        "plimbex.JPG",
                        "screenshot-windows.png",
                        "screenshot.png",
                        "search-engine-optimization.html",
                        "style.css",
                    ]
                ),
            )
            self.assertEqual((site / "screenshot.png").read_bytes(), (SOURCE_DIR / "docs/window-linux.png").read_bytes())

    def test_the_help_installed_with_the_program(self):
        """The same pages and pictures, without the downloads and the banner's picture, which are the site's: the
        downloads table leads there."""
        with tempfile.TemporaryDirectory() as folder:
            site = assemble(Path(folder), {INSTALLER: b"abc", SOURCE: b"abc"}, installed=True)
            self.assertEqual(
                sorted(path.name for path in site.iterdir()),
                [
                    "favicon.ico",
                    "index.html",
                    "screenshot-windows.png",
                    "screenshot.png",
                    "search-engine-optimization.html",
                    "style.css",
                ],
            )
            home = (site / "index.html").read_text(encoding="utf-8")
            parser = DownloadRows()
            parser.feed(home)
            self.assertEqual(parser.rows, [[(f"On the program's site: http://{HOST}/", f"http://{HOST}/index.html#downloads")]])
            for page in site.glob("*.html"):
                self.assertIsNone(re.search(r"@[A-Z_]+@", page.read_text(encoding="utf-8")), page.name)

    def test_licence_and_terms(self):
        """The home page's terms in the words the program, its packages and its manual page use."""
        with tempfile.TemporaryDirectory() as folder:
            home = (assemble(Path(folder), {}) / "index.html").read_text(encoding="utf-8")
        terms = re.search(r'<h2 id="licence">Licence and terms</h2>(.*?)</ul>', home, re.S)
        self.assertIsNotNone(terms, "no Licence and terms part")
        text = re.sub(r"\s+", " ", re.sub(r"<[^>]+>", "", terms.group(1)))
        for words in [
            "costs nothing",
            "License GPLv3+: GNU GPL version 3 or later.",
            "This is free software: you are free to change and redistribute it.",
            "the pages you make with Keyword Pages are yours: the licence covers the program, not your pages.",
            "there is NO WARRANTY, to the extent permitted by law.",
            f"which your visitors' browsers load from {HOST} each time a page is viewed",
            "LICENSE.txt beside keyword-pages.exe on Windows",
            "THIRD-PARTY-NOTICES.txt, beside the program, names each with its version",
            "names the exact source it was built from and where that is offered",
            f"every download above is built from the source of Keyword Pages {VERSION}, {SOURCE}, offered in the "
            "same table",
        ]:
            self.assertIn(words, text)
        self.assertIn('<a href="https://gnu.org/licenses/gpl.html">', terms.group(1))
        self.assertIn('<a href="#licence">Licence and terms</a>', home)


if __name__ == "__main__":
    CMAKE, SOURCE_DIR = sys.argv[1], Path(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
