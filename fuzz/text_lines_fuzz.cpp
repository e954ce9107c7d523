// Keyword list reading: any bytes give lines without breaks, in the number the user sees, each decoded in
// the encoding the whole file is in.

#include "fuzz_check.h"
#include "platform/text_file.h"
#include "support/reference_rules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    return 0;
}
