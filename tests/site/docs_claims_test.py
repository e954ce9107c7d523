#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the README, docs/, the manual page and the help tell a user agrees with the program and with the docs'
own figures: the longest keyword a page can be named by, what ending the program does while a run waits for the
disk, what the two red boxes show after a run, and the aim of docs/performance.md beside its measurements.

usage: docs_claims_test.py SOURCE_DIR
"""

import re
import sys
from pathlib import Path


def paragraphs(text):
    """Blocks of text between empty lines, with list items of Markdown apart, each on one line."""
    blocks = re.split(r"\n\s*\n|\n(?=\s*- )|\n(?=\.PP)", text)
    return [" ".join(block.split()) for block in blocks]


def main():
    source = Path(sys.argv[1])
    failures = []
    readers = [source / "README.md", source / "packaging/linux/keyword-pages.1.in",
               source / "site/search-engine-optimization.html.in", *sorted((source / "docs").glob("*.md"))]
    texts = {path.relative_to(source): path.read_text(encoding="utf-8") for path in readers}

    # The longest stem: the longest name on the file systems, less the extension.
    names = (source / "src/page_generation/page_name.cpp").read_text(encoding="utf-8")
    header = (source / "src/page_generation/page_name.h").read_text(encoding="utf-8")
    longest = int(re.search(r"longestName = (\d+);", names).group(1))
    extension = re.search(r'pageExtension\("([^"]+)"\)', header).group(1)
    stem = longest - len(extension)
    stated = 0
    for path, text in texts.items():
        for found in re.finditer(r"longer than (\d+) (?:UTF-16|plain)[^.]*?(?:or (\d+) bytes)?", " ".join(text.split())):
            stated += 1
            for figure in filter(None, found.groups()):
                if int(figure) != stem:
                    failures.append(f"{path}: '{found.group(0)}', but a stem holds at most {stem}")
    if stated == 0:
        failures.append("no text states the longest keyword")

    # A request to end the program during the wait for the disk ends that wait at once: a text that gives the disk
    # a second after the request says so.
    for path, text in texts.items():
        for block in paragraphs(text):
            if re.search(r"a second (?:from the signal )?to (?:confirm|reach the disk)|second to confirm", block) \
                    and re.search(r"SIG[A-Z]+|Ctrl\+C|signal|logout", block) \
                    and not re.search(r"ends at once|ends that wait at once|that wait ends at once", block):
                failures.append(f"{path}: gives the disk a second after a request to end, and not that a wait "
                                f"for the disk already going ends at once: {block[:160]}...")

    # The red boxes after a run: the last keyword and its page, whether that keyword got a page or not.
    help_text = " ".join(texts[Path("site/search-engine-optimization.html.in")].split())
    boxes = re.findall(r"[^.]*red boxes show the last keyword[^.]*\.", help_text)
    if not boxes:
        failures.append("the help does not say what the red boxes show after a run")
    for sentence in boxes:
        if "no page" not in sentence:
            failures.append(f"the help: '{sentence.strip()}' does not say they do so when that keyword got no page")

    # The aim beside the figures: a ratio to the durable writer over 1 makes it an aim, with that figure.
    performance = texts[Path("docs/performance.md")]
    header_row = next(line for line in performance.splitlines() if "to the durable writer" in line)
    column = [cell.strip() for cell in header_row.split("|")].index("to the durable writer")
    rows = [line for line in performance.splitlines()
            if re.match(r"\| [\d,]+ \|", line) and len(line.split("|")) == len(header_row.split("|"))]
    ratios = [float(row.split("|")[column]) for row in rows]
    worst = max(ratios)
    flat = " ".join(performance.split())
    if worst > 1 and (re.search(r"A run is to take no longer", flat) or "aim" not in flat
                      or f"{worst:.2f} ×" not in flat):
        failures.append(f"docs/performance.md: a run takes up to {worst:.2f} × the durable writer, but the text "
                        "does not call 'no longer than the durable writer' an aim with that figure")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"docs: the longest keyword ({stem}) stated {stated} times, the wait for the disk, the red boxes and "
              f"the performance aim ({worst:.2f} × at worst) as the program and the figures have them")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
