#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The help speaks to site owners: what a reader of it sees (its text, its title and description, the pictures'
alternative texts) holds none of the words of those who build and host the program, and the page of docs/ that it
names for them is there.

usage: help_words_test.py SOURCE_DIR
"""

import html.parser
import re
import sys
from pathlib import Path

# Each a regular expression matched at word boundaries, without regard to letter case unless it says otherwise.
TECHNICAL = [
    r"UTF-16 units?",
    r"code units?",
    r"rclone",
    r"sshfs",
    r"FUSE",
    r"mount(s|ed)?",
    r"O_TMPFILE",
    r"character references?",
    r"standard error",
    r"stderr",
    r"byte-order mark",
    r"code pages?",
    r"Latin-1",
    r"charset",
    r"ASCII",
    r"path separators?",
    r"control characters?",
    r"file systems?",
    r"I/O",
    r"(?-i:SIG[A-Z]{3,})",
    r"named pipes?",
    r"sockets?",
    r"xdg-open",
    r"(?-i:HOME)",
    r"\\x(NN|[0-9A-F]{2})",
    r"symbolic links?",
    r"ulimit",
    r"address space",
    # One name for each thing: the working folder, pages, the keyword list, but in the design's own sentences.
    r"directory",
    r"HTML files?",
    r"keyword files?",
    r"list files?",
]
# The program's own sentences that the help quotes, character for character: their words stay.
DESIGN_SENTENCES = [
    "HTML files created in C:\\ISP directory.",
    "Make sure a file called list.txt exists in the ISP directory of the C drive",
]
DOCS_PAGE = "docs/pages-and-folders.md"


class ShownText(html.parser.HTMLParser):
    """The text a reader sees, and the attributes a reader or a search engine is shown."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.hidden = 0

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag in ("style", "script"):
            self.hidden += 1
        if tag == "meta" and attributes.get("name") == "description":
            self.parts.append(attributes.get("content", ""))
        for shown in ("alt", "title"):
            if shown in attributes:
                self.parts.append(attributes[shown])

    def handle_endtag(self, tag):
        if tag in ("style", "script"):
            self.hidden -= 1

    def handle_data(self, data):
        if not self.hidden:
            self.parts.append(data)


def main():
    source = Path(sys.argv[1])
    help_page = source / "site" / "search-engine-optimization.html.in"
    parser = ShownText()
    parser.feed(help_page.read_text(encoding="utf-8"))
    text = " ".join(" ".join(parser.parts).split())
    for sentence in DESIGN_SENTENCES:
        text = text.replace(sentence, "")
    failures = 0
    for word in TECHNICAL:
        for found in re.finditer(r"(?<![\w-])(?:" + word + r")(?![\w-])", text, re.IGNORECASE):
            start = max(found.start() - 60, 0)
            print(f"FAIL: the help says '{found.group(0)}': ...{text[start:found.end() + 60]}...")
            failures += 1
    if DOCS_PAGE not in text:
        print(f"FAIL: the help does not name {DOCS_PAGE} for those who build, package or host the program")
        failures += 1
    elif not (source / DOCS_PAGE).is_file():
        print(f"FAIL: the help names {DOCS_PAGE}, which is not there")
        failures += 1
    if failures == 0:
        print(f"help: none of {len(TECHNICAL)} technical words, and {DOCS_PAGE} named")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
