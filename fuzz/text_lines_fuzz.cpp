// SPDX-License-Identifier: GPL-3.0-or-later
// Keyword list reading: any bytes give lines without breaks, in the number the user sees, each decoded in
// the encoding the whole file is in, whatever pieces the bytes arrive in; any line is found by its number as
// in order, and its start is what the line begins with.

#include "fuzz_check.h"
#include "support/decode_text_lines.h"
#include "support/reference_rules.h"
#include "text/text_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

QString withoutLeadingMark(QString line)
{
    if (line.startsWith(QChar::ByteOrderMark))
        line.remove(0, 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = decodeTextLines(bytes);

    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    FUZZ_CHECK(lines == referenceKeywordLines(bytes));

    // Written back as UTF-16 with its mark and CR LF, as an editor saves "Unicode", the lines read the same
    // again, but for byte-order marks that start a line: reading drops one there, as it drops the mark of a
    // list joined to the end of another. UTF-16 holds every line exactly, lone surrogates included.
    QByteArray rewritten("\xFF\xFE");
    QStringList expected;
    for (const QString& line : lines) {
        const QString withBreak = line + QStringLiteral("\r\n");
        rewritten.append(reinterpret_cast<const char*>(withBreak.utf16()), withBreak.size() * 2);
        expected.append(withoutLeadingMark(line));
    }
    FUZZ_CHECK(decodeTextLines(rewritten) == expected);

    for (const qsizetype pieceSize : { 1, 2, 3, 7 }) {
        TextLinesReader reader;
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
            reader.add(QByteArrayView(bytes).sliced(at, std::min(pieceSize, bytes.size() - at)));
        FUZZ_CHECK(allLines(reader.finish()) == lines);
    }

    TextLinesReader reader;
    reader.add(bytes);
    const TextLines held = reader.finish();
    FUZZ_CHECK(held.size() == lines.size());
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        FUZZ_CHECK(held.line(i) == lines.at(i));
        for (const qsizetype length : { 0, 1, 2, 5 }) {
            bool more = false;
            const QString start = held.textStart(held.span(i), length, more);
            FUZZ_CHECK(start.size() <= length && lines.at(i).startsWith(start));
            FUZZ_CHECK(more == (start != lines.at(i)));
        }
    }
    return 0;
}
