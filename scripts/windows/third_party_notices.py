#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes packaging/windows/THIRD-PARTY-NOTICES.txt, which the Windows installer and zip put beside the program:
each library by others that they hold, its version, the files it is in, its copyright, its licence with the
licence's full text, and where its source is.

Every text comes from Debian's packages: Qt's parts, their versions and their own licence files from Debian's
qt6-base source (the tarball scripts/windows/build-qt.sh builds Qt from); the compiler's runtime and NSIS from
the copyright files their Debian packages install; the GNU and other common licences from
/usr/share/common-licenses. Run it again when Qt, the compiler or build-qt.sh change (windows.third_party_notices
fails until then), and commit what it writes:
    scripts/windows/third_party_notices.py [QT_TARBALL]
Without QT_TARBALL it fetches the tarball with apt-get source, as build-qt.sh does (it needs a deb-src entry).
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "packaging/windows/THIRD-PARTY-NOTICES.txt"
COMMON = Path("/usr/share/common-licenses")
GCC_COPYRIGHT = Path("/usr/share/doc/gcc-mingw-w64-base/copyright")
MINGW_COPYRIGHT = Path("/usr/share/doc/mingw-w64-x86-64-dev/copyright")
QT_COPYRIGHT = Path("/usr/share/doc/libqt6core6/copyright")
NSIS_COPYRIGHT = Path("/usr/share/doc/nsis/copyright")

QT_DLLS = "Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\\qwindows.dll, styles\\qwindowsvistastyle.dll"
# The parts of Qt's source by others that the shipped Qt files are built from, by their Id in Qt's
# qt_attribution.json files, with the file each is in. The image-format plugins (libjpeg) are not shipped;
# forkfd is Unix only; FreeType takes Qt's zlib, not its own copy; OpenGL, Vulkan and Network are left out of
# this Qt.
QT_PARTS = [
    ("zlib", "Qt6Core.dll"),
    ("pcre2", "Qt6Core.dll"),
    ("pcre2-sljit", "Qt6Core.dll"),
    ("doubleconversion", "Qt6Core.dll"),
    ("easing", "Qt6Core.dll"),
    ("tinycbor", "Qt6Core.dll"),
    ("blake2", "Qt6Core.dll"),
    ("md4", "Qt6Core.dll"),
    ("md5", "Qt6Core.dll"),
    ("sha1", "Qt6Core.dll"),
    ("sha3_keccak", "Qt6Core.dll"),
    ("sha3_endian", "Qt6Core.dll"),
    ("rfc6234", "Qt6Core.dll"),
    ("siphash", "Qt6Core.dll"),
    ("unicode-character-database", "Qt6Core.dll"),
    ("unicode-cldr", "Qt6Core.dll"),
    ("harfbuzz-ng", "Qt6Gui.dll"),
    ("freetype", "Qt6Gui.dll"),
    ("freetype-bdf", "Qt6Gui.dll"),
    ("freetype-pcf", "Qt6Gui.dll"),
    ("libpng", "Qt6Gui.dll"),
    ("md4c", "Qt6Gui.dll"),
    ("grayraster", "Qt6Gui.dll"),
    ("smooth-scaling-algorithm", "Qt6Gui.dll"),
    ("xserverhelper", "Qt6Gui.dll"),
    ("aglfn", "Qt6Gui.dll"),
    ("icc-sRGB-color-profile", "Qt6Gui.dll"),
    ("webgradients", "Qt6Gui.dll"),
]
# Licences of Qt's parts that Qt's files name without giving a licence file.
PUBLIC_DOMAIN = "Public domain: no licence file; the copyright statement above is the whole of it."


def snapshot(package, version):
    """Where Debian keeps the source package PACKAGE of VERSION for good, once its mirrors have moved on."""
    return f"https://snapshot.debian.org/package/{package}/{version.replace('+', '%2B')}/"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()


def debian_version(package):
    return run("dpkg-query", "-W", "-f=${Version}", package)


def debian_source(package):
    return run("dpkg-query", "-W", "-f=${source:Package} ${source:Version}", package)


def product():
    """The program's version and the licence's words, as cmake/product.cmake and CMakeLists.txt hold them."""
    text = (ROOT / "cmake/product.cmake").read_text() + (ROOT / "CMakeLists.txt").read_text()
    values = {
        name: quoted or bare
        for name, quoted, bare in re.findall(r'^set\((KWPAGES_[A-Z_]+)\s+(?:"([^"]*)"|([^\s)]+))\)', text, re.M)
    }
    values["VERSION"] = re.search(r"project\(KeywordPages VERSION ([0-9.]+)", text).group(1)
    values["KWPAGES_RELEASE_YEAR"] = values["KWPAGES_RELEASE_DATE"][:4]
    for key, value in values.items():
        values[key] = value.replace("${KWPAGES_RELEASE_YEAR}", values["KWPAGES_RELEASE_YEAR"])
    return values


def deb822_license(path, name):
    """The text of the licence NAME in a machine-readable Debian copyright file: of the first paragraph whose
    License field is NAME and carries a text."""
    for paragraph in path.read_text().split("\n\n"):
        lines = paragraph.split("\n")
        for i, line in enumerate(lines):
            if line == f"License: {name}":
                text = []
                for continuation in lines[i + 1 :]:
                    if not continuation.startswith(" "):
                        break
                    text.append("" if continuation.strip() == "." else continuation[1:])
                if text:
                    return "\n".join(text)
    raise SystemExit(f"{path} has no text for the licence {name}")


def deb822_copyright(path, files):
    """The Copyright field of the paragraph for FILES in a machine-readable Debian copyright file, in one line."""
    for paragraph in path.read_text().split("\n\n"):
        if paragraph.startswith(f"Files: {files}\n"):
            field = re.search(r"^Copyright: (.*?)\n(?=\S)", paragraph, re.M | re.S).group(1)
            return " ".join(field.split())
    raise SystemExit(f"{path} has no paragraph for the files {files}")


def gcc_runtime_exception():
    text = GCC_COPYRIGHT.read_text()
    start = text.index("GCC RUNTIME LIBRARY EXCEPTION")
    end = text.index("requirements of the license of GCC.", start) + len("requirements of the license of GCC.")
    return text[start:end]


def qt_source(tarball, work):
    """Unpacks Qt's source into WORK; returns its folder, the tarball's name and its SHA-256 sum."""
    if tarball is None:
        version = debian_version("qt6-base-dev-tools")
        subprocess.run(["apt-get", "source", "--download-only", f"qt6-base={version}"], cwd=work, check=True)
        tarball = next(work.glob("qt6-base_*.orig.tar.xz"))
    tarball = Path(tarball)
    digest = hashlib.sha256(tarball.read_bytes()).hexdigest()
    with tarfile.open(tarball) as archive:
        archive.extractall(work, filter="data") if hasattr(tarfile, "data_filter") else archive.extractall(work)
    return next(work.glob("qtbase-everywhere-src-*")), tarball.name, digest


def qt_attributions(source):
    """Every part that Qt's qt_attribution.json files describe, by Id, with the folder of its file."""
    parts = {}
    for path in source.rglob("qt_attribution.json"):
        entries = json.loads(path.read_text(), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            parts[entry["Id"]] = dict(entry, folder=path.parent)
    return parts


class Notices:
    def __init__(self):
        self.parts, self.texts = [], []

    def text(self, body):
        """The number of a licence text, the same for the same text."""
        body = body.strip("\n")
        if body not in self.texts:
            self.texts.append(body)
        return self.texts.index(body) + 1

    def add(self, heading, lines):
        self.parts.append((heading, lines))


def wrap(text, indent="   "):
    """Text in lines of at most 78 characters, each with indent."""
    words, lines, line = text.split(), [], ""
    for word in words:
        if line and len(indent) + len(line) + 1 + len(word) > 78:
            lines.append(indent + line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return lines + [indent + line] if line else lines


def main():
    tarball = sys.argv[1] if len(sys.argv) > 1 else None
    work = Path(tempfile.mkdtemp(prefix="kwpages-notices."))
    try:
        write_notices(tarball, work)
    finally:
        shutil.rmtree(work)


def write_notices(tarball, work):
    values = product()
    source, tarball_name, digest = qt_source(tarball, work)
    attributions = qt_attributions(source)
    qt_version = source.name.rsplit("-", 1)[1]
    qt_debian = debian_version("qt6-base-dev-tools")
    gcc_package = "gcc-mingw-w64-x86-64-posix-runtime"
    gcc_version = debian_version(gcc_package).split("+")[0].split("-")[0]
    gcc_base = debian_version(gcc_package).split("+")[0] + "+" + debian_version(gcc_package).split("+")[1]
    mingw_package = "mingw-w64-x86-64-dev"
    mingw_version = debian_version(mingw_package).split("-")[0]
    nsis_version = debian_version("nsis")
    notices = Notices()
    gpl = "the GNU General Public License version 3: LICENSE.txt, beside this file"

    lgpl = notices.text((COMMON / "LGPL-3").read_text())
    notices.add(
        f"Qt {qt_version}, in {QT_DLLS}",
        [
            *wrap(f"Copyright (C) {deb822_copyright(QT_COPYRIGHT, '*')} and other contributors."),
            *wrap(
                f"Licence: GNU Lesser General Public License version 3 (LGPL-3.0-only): text {lgpl}, which adds "
                f"to {gpl}. You may replace these DLLs with your own build of Qt {qt_version}, changed or not."
            ),
            *wrap(
                f"Source: Debian's source package qt6-base {qt_debian}, of Debian 12: its upstream tarball "
                f"{tarball_name}, SHA-256 {digest}, offered by Debian at {snapshot('qt6-base', qt_debian)} "
                f"(apt-get source qt6-base={qt_debian}). It was built without Debian's own patches, with the "
                "changes to two files of the Windows platform plugin and the configuration that "
                "scripts/windows/build-qt.sh in Keyword Pages' source makes: by that script, or by an equivalent "
                "one that makes the same changes with the same configuration from the same tarball, as the Qt "
                "in these packages was. The script and the toolchain file it uses are at the end of this file."
            ),
        ],
    )
    for part_id, dll in QT_PARTS:
        part = attributions[part_id]
        statements = re.split(r" (?=Copyright )", " ".join(part.get("Copyright", "").split()))
        lines = [line for statement in statements for line in wrap(statement)]
        licence = part.get("LicenseId") or part.get("License")
        if licence.startswith("CC0-1.0"):
            # The dedication is the copyright statement above; the licence's text as Debian gives it, once.
            lines += wrap(f"Licence: {licence}: text {notices.text((COMMON / 'CC0-1.0').read_text())}.")
        elif "LicenseFile" in part:
            licence_text = (part["folder"] / part["LicenseFile"]).read_text(errors="replace")
            # A licence file's own byte-order mark would stand in the middle of this text.
            lines += wrap(f"Licence: {licence}: text {notices.text(licence_text.lstrip(chr(0xFEFF)))}.")
        else:
            lines += wrap(f"Licence: {PUBLIC_DOMAIN}")
        if part_id in ("freetype", "grayraster"):
            lines += wrap(
                "Used under the FreeType License (FTL): portions of this software are copyright (C) The FreeType "
                "Project (www.freetype.org). All rights reserved."
            )
        version = f" {part['Version']}" if "Version" in part and not part["Version"].startswith("http") else ""
        notices.add(f"{part['Name']}{version}, part of Qt, in {dll}", lines)

    notices.add(
        f"GCC {gcc_version} runtime libraries: libstdc++-6.dll, libgcc_s_seh-1.dll",
        [
            *wrap("Copyright (C) Free Software Foundation, Inc."),
            *wrap(
                f"Licence: GPL-3.0-or-later WITH GCC-exception-3.1: {gpl}, with the GCC Runtime Library "
                f"Exception, version 3.1: text {notices.text(gcc_runtime_exception())}."
            ),
            *wrap(
                f"Source: Debian's source packages {debian_source(gcc_package)} and gcc-12 "
                f"{gcc_base}, of Debian 12, offered by Debian at "
                f"{snapshot(*debian_source(gcc_package).split())} and {snapshot('gcc-12', gcc_base)} (apt-get "
                f"source gcc-mingw-w64={debian_source(gcc_package).split()[1]})."
            ),
        ],
    )
    expat = deb822_license(QT_COPYRIGHT, "Expat")
    notices.add(
        "Ryu, part of the GCC runtime, in libstdc++-6.dll",
        [
            *wrap("Copyright 2018 Ulf Adams."),
            *wrap(
                "Licence: Apache-2.0 OR BSL-1.0, used under the Boost Software License 1.0: text "
                f"{notices.text(deb822_license(QT_COPYRIGHT, 'Boost-1.0'))}."
            ),
        ],
    )
    notices.add(
        "fast_float, part of the GCC runtime, in libstdc++-6.dll",
        [
            *wrap("Copyright (c) 2021 The fast_float authors."),
            *wrap(f"Licence: Apache-2.0 OR MIT, used under the MIT licence: text {notices.text(expat)}."),
        ],
    )
    notices.add(
        f"MinGW-w64 {mingw_version} runtime: libwinpthread-1.dll, and the parts of its C runtime in every .exe "
        "and .dll here",
        [
            *wrap(
                "winpthreads, libwinpthread-1.dll: Copyright (c) 2011-2016 mingw-w64 project; Licence: MIT: text "
                f"{notices.text(deb822_license(MINGW_COPYRIGHT, 'expat'))}. Its pthread.h: Copyright (c) 2010 "
                "Lockless Inc.; Licence: BSD-3-Clause: text "
                f"{notices.text(deb822_license(MINGW_COPYRIGHT, 'BSD-3-clause-Lockless'))}."
            ),
            *wrap(
                "The start-up code: public domain (\""
                + deb822_license(MINGW_COPYRIGHT, "public-domain").replace("\n", " ")
                + "\"). The conversion of numbers to and from text (gdtoa, mingw_pformat), in Qt6Core.dll, "
                "Qt6Gui.dll and libstdc++-6.dll: Copyright (C) 1997-2001 Lucent Technologies; Licence: text "
                f"{notices.text(deb822_license(MINGW_COPYRIGHT, 'Lucent'))}. The rest: Copyright (c) 2009-2016 "
                "the mingw-w64 project; Licence: ZPL-2.1: text "
                f"{notices.text(deb822_license(MINGW_COPYRIGHT, 'ZPL-2.1'))}."
            ),
            *wrap(
                f"Source: Debian's source package {debian_source(mingw_package)}, of Debian 12, offered by Debian "
                f"at {snapshot(*debian_source(mingw_package).split())} (apt-get source "
                f"{debian_source(mingw_package).replace(' ', '=')})."
            ),
        ],
    )
    notices.add(
        f"NSIS {nsis_version.split('-')[0]}, in the installer only (the code that installs and uninstalls)",
        [
            *wrap(
                "Copyright (C) 2003-2021 NSIS Contributors, 1999-2021 Nullsoft and Contributors; Licence: Zlib: "
                f"text {notices.text(deb822_license(NSIS_COPYRIGHT, 'Zlib'))}. Its LZMA decompressor: Copyright "
                "(C) 1999-2006 Igor Pavlov; Licence: CPL-1.0 with a special exception: text "
                f"{notices.text(deb822_license(NSIS_COPYRIGHT, 'lzma-cpl-exception'))}."
            ),
            *wrap(
                f"Source: Debian's source package nsis {nsis_version}, of Debian 12, offered by Debian at "
                f"{snapshot('nsis', nsis_version)} (apt-get source nsis={nsis_version})."
            ),
        ],
    )

    out = [
        f"Keyword Pages {values['VERSION']} for Windows: licence and third-party notices",
        "",
        f"Keyword Pages {values['VERSION']}",
        f"{values['KWPAGES_COPYRIGHT']}.",
        values["KWPAGES_LICENSE_LINE"],
        values["KWPAGES_FREEDOM_LINE"],
        values["KWPAGES_WARRANTY_LINE"],
        values["KWPAGES_PAGES_LINE"],
        "The licence's full text is LICENSE.txt, beside this file.",
        *wrap(
            f"Its source, from which this program is built: keyword-pages-{values['VERSION']}.tar.gz, offered "
            "beside these packages in the downloads of the program's web site.",
            "",
        ),
        "",
        *wrap(
            "Beside keyword-pages.exe lie libraries by others, each free software under its own licence. Below, "
            "each is named with its version, the files it is in, its copyright, its licence and where its source "
            "is; the licences' full texts follow, each once, numbered.",
            "",
        ),
        "",
    ]
    for number, (heading, lines) in enumerate(notices.parts, 1):
        heading = wrap(f"{number}. {heading}")
        out += [heading[0][3:], *heading[1:], *lines, ""]
    for number, body in enumerate(notices.texts, 1):
        rule = "=" * 78
        out += [rule, f"Text {number}", rule, "", body, ""]
    for script in ("scripts/windows/build-qt.sh", "scripts/windows/mingw-w64-x86_64.cmake"):
        rule = "=" * 78
        out += [rule, f"{script}, in Keyword Pages' source", rule, "", (ROOT / script).read_text().rstrip("\n"), ""]
    OUTPUT.write_text("\n".join(line.rstrip() for line in out).rstrip("\n") + "\n")
    print(f"{OUTPUT.relative_to(ROOT)}: {len(notices.parts)} parts, {len(notices.texts)} licence texts")


if __name__ == "__main__":
    main()
