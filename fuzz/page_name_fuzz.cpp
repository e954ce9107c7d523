// SPDX-License-Identifier: GPL-3.0-or-later
// The page-name check: a stem it lets through names a file directly in the working folder that every
// system accepts. The first byte chooses how the rest becomes a stem: decoded as UTF-8, or
// taken as raw UTF-16 (any code units, lone surrogates included).

#include "fuzz_check.h"
#include "page_generation/page_name.h"
#include "support/pages.h"
#include "support/reference_rules.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

QString stemFrom(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype restSize = qsizetype(size - 1);
    if (data[0] & 1)
        return QString(reinterpret_cast<const QChar*>(rest), restSize / 2); // unaligned reads are fine on x86
    return QString::fromUtf8(rest, restSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString stem = stemFrom(data, size);
    const bool valid = pageStemProblem(stem).isNone();

    FUZZ_CHECK(valid == !referenceStemRefused(stem));
    FUZZ_CHECK(isReservedDeviceName(stem) == referenceDeviceName(stem));
    if (!valid)
        return 0;

#ifndef Q_OS_WIN
    // The file name as the system receives it holds no separator, no NUL and no refused character. (Windows
    // takes names as UTF-16, which the checks above cover.)
    const QByteArray fileName = QFile::encodeName(stem + QStringLiteral(".html"));
    for (const char c : fileName)
        FUZZ_CHECK(!referenceRefusedCharacter(static_cast<unsigned char>(c)));
#endif

    // The page path stays directly in the folder, whatever dots the stem holds.
    const QString folder = QStringLiteral("ISP");
    const QString path = QDir::cleanPath(pageFilePath(folder, stem));
    FUZZ_CHECK(path.startsWith(folder + u'/'));
    FUZZ_CHECK(!path.sliced(folder.size() + 1).contains(u'/'));
    return 0;
}
